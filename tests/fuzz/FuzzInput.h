#pragma once
// Shared by the libFuzzer targets: the input as text, and how a target stops at a broken promise
// of the parser (libFuzzer then keeps the input that broke it).

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "support/format/Json.h"

#define VITREL_FUZZ_CHECK(condition)                                                      \
    do {                                                                                  \
        if (!(condition)) {                                                               \
            std::fprintf(stderr, "fuzz check failed: %s (%s:%d)\n", #condition, __FILE__, \
                         __LINE__);                                                       \
            std::abort();                                                                 \
        }                                                                                 \
    } while (false)

namespace vitrel::fuzz {

inline std::string_view asText(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

/// The one refusal of a JSON tree that a tape defers: a number beyond the range of a double.
/// A tape keeps it and refuses it only when it is read, so a record whose reader never looks at
/// that value is read from the text although the tree of the same text is refused.
inline bool refusedForNumberBeyondDouble(const support::format::JsonFormatError& error) {
    return std::string_view(error.what()).find("number too large") != std::string_view::npos;
}

}  // namespace vitrel::fuzz
