#include "support/format/JsonParser.h"

#include <cmath>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "support/format/Decimal.h"
#include "support/format/ExactNumber.h"

namespace vitrel::support::format {

namespace {

/// Keeps an error message short and ASCII: the lexer quotes the offending token, which may be
/// megabytes long or hold broken UTF-8.
std::string cleanMessage(std::string_view message) {
    constexpr std::size_t kMax = 300;
    std::string out;
    out.reserve(std::min(message.size(), kMax) + 3);
    for (char c : message.substr(0, kMax)) {
        const auto u = static_cast<unsigned char>(c);
        out.push_back(u >= 0x20 && u < 0x7F ? c : '?');
    }
    if (message.size() > kMax) out += "...";
    return out;
}

/// True when the double is exactly the decimal value the text wrote.
bool doubleHoldsText(double value, std::string_view text) {
    // Up to 15 significant digits always survive the trip through a normal double.
    int digits = 0;
    bool leading = true;
    for (char c : text) {
        if (c == 'e' || c == 'E') break;
        if (c < '0' || c > '9') continue;
        if (leading && c == '0') continue;
        leading = false;
        ++digits;
    }
    const int kind = std::fpclassify(value);
    if (digits <= 15 && (kind == FP_NORMAL || (kind == FP_ZERO && digits == 0))) return true;
    const auto written = Decimal::tryParse(text);
    // Text too long or beyond the decimal limits: the double is all that can be kept.
    if (!written) return true;
    if (!std::isfinite(value)) return false;
    return Decimal::fromDouble(value) == *written;
}

/// Builds the Json tree from the parser's events.
class DomBuilder {
public:
    DomBuilder(Json& root, const JsonParser::Options& options) : m_root(root), m_options(options) {}

    bool null() { return put(Json(nullptr)); }
    bool boolean(bool v) { return put(Json(v)); }
    bool number_integer(Json::number_integer_t v) { return put(Json(v)); }
    bool number_unsigned(Json::number_unsigned_t v) { return put(Json(v)); }
    bool number_float(Json::number_float_t v, const std::string& text) {
        if (m_options.exactNumbers && !doubleHoldsText(v, text)) {
            return put(ExactNumber::make(v, text));
        }
        return put(Json(v));
    }
    bool string(std::string& v) { return put(Json(std::move(v))); }
    bool binary(Json::binary_t& v) { return put(Json::binary(std::move(v))); }

    bool start_object(std::size_t) { return open(Json::value_t::object); }
    bool start_array(std::size_t) { return open(Json::value_t::array); }
    bool end_object() { return close(); }
    bool end_array() { return close(); }

    bool key(std::string& k) {
        Frame& frame = m_stack.back();
        auto& members = frame.value->get_ref<Json::object_t&>();
        constexpr std::size_t kIndexFrom = 16;
        // A repeated key keeps its first place and takes the last value, as ordered_json does.
        if (members.size() < kIndexFrom) {
            for (auto& member : members) {
                if (member.first == k) {
                    m_slot = &member.second;
                    return true;
                }
            }
        } else {
            if (!frame.index) {
                frame.index = std::make_unique<std::unordered_map<std::string, std::size_t>>();
                for (std::size_t i = 0; i < members.size(); ++i) frame.index->emplace(members.begin()[static_cast<std::ptrdiff_t>(i)].first, i);
            }
            const auto [it, added] = frame.index->emplace(k, members.size());
            if (!added) {
                m_slot = &members.begin()[static_cast<std::ptrdiff_t>(it->second)].second;
                return true;
            }
        }
        members.emplace_back(std::move(k), nullptr);
        m_slot = &members.back().second;
        return true;
    }

    template <class Exception>
    bool parse_error(std::size_t, const std::string&, const Exception& error) {
        throw JsonFormatError(cleanMessage(error.what()));
    }

private:
    struct Frame {
        Json* value;
        std::unique_ptr<std::unordered_map<std::string, std::size_t>> index;
    };

    Json* place(Json&& v) {
        if (m_stack.empty()) {
            m_root = std::move(v);
            return &m_root;
        }
        Json& top = *m_stack.back().value;
        if (top.is_array()) {
            auto& items = top.get_ref<Json::array_t&>();
            items.push_back(std::move(v));
            return &items.back();
        }
        *m_slot = std::move(v);
        return m_slot;
    }

    bool put(Json&& v) {
        place(std::move(v));
        return true;
    }

    bool open(Json::value_t type) {
        if (m_stack.size() >= m_options.maxDepth) {
            throw JsonFormatError("JSON nested deeper than " + std::to_string(m_options.maxDepth) +
                                  " levels");
        }
        Json* value = place(Json(type));
        m_stack.push_back(Frame{value, nullptr});
        return true;
    }

    bool close() {
        m_stack.pop_back();
        return true;
    }

    Json& m_root;
    const JsonParser::Options& m_options;
    std::vector<Frame> m_stack;
    Json* m_slot = nullptr;
};

}  // namespace

Json JsonParser::parse(std::string_view text, const Options& options) {
    Json root;
    DomBuilder builder(root, options);
    try {
        Json::sax_parse(text.begin(), text.end(), &builder);
    } catch (const JsonFormatError&) {
        throw;
    } catch (const Json::exception& e) {
        throw JsonFormatError(cleanMessage(e.what()));
    }
    return root;
}

}  // namespace vitrel::support::format
