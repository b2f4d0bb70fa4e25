#pragma once
// A JSON document read into one flat list of nodes whose strings and numbers point into the
// source text: no tree of heap objects is built, so decoding records straight from text is
// several times faster than through Json. Read it through JsonValueRef (root()).
//
// Same grammar, limits and errors as JsonParser. Numbers keep their text, so decimals read from
// a tape are exact whatever their size.

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

namespace vitrel::support::format {

class JsonValueRef;

class JsonTape {
public:
    enum class Type : std::uint8_t { Null, False, True, Integer, Unsigned, Real, String, Array, Object };

    struct Node {
        Type type;
        /// Index one past the node's subtree (containers hold their elements, objects a key
        /// node before each value).
        std::uint32_t end;
        /// Containers: number of elements or members. Strings and numbers: length of text.
        std::uint32_t size;
        /// Strings (unescaped) and numbers (as written).
        const char* text;
        union {
            std::int64_t integer;
            std::uint64_t unsignedInteger;
        };

        std::string_view view() const { return {text, size}; }
    };

    /// Reads text, which must outlive the tape and stay unchanged. Throws JsonFormatError on
    /// malformed text, invalid UTF-8 in strings, nesting beyond maxDepth or a number beyond the
    /// range of double. The tape's previous content is replaced (its storage is reused).
    void parse(std::string_view text, std::size_t maxDepth = 256);

    JsonValueRef root() const;
    const Node& node(std::uint32_t index) const { return m_nodes[index]; }

private:
    friend class JsonTapeBuilder;

    std::vector<Node> m_nodes;
    /// Strings whose escapes were decoded; a deque, so their characters never move.
    std::deque<std::string> m_unescaped;
};

}  // namespace vitrel::support::format
