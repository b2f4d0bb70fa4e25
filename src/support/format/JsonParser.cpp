#include "support/format/JsonParser.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <unordered_map>
#include <vector>

#include "support/format/Decimal.h"
#include "support/format/ExactNumber.h"
#include "support/format/JsonLexer.h"

namespace vitrel::support::format {

namespace {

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
    return Decimal::fromDouble(value) == *written;
}

/// Stacks of the tree builder, kept from one parse to the next so they do not regrow each time.
struct Scratch {
    std::vector<Json> values;
    std::vector<std::string> keys;

    void reset() {
        values.clear();
        keys.clear();
        // Do not hold on to what one huge document needed.
        constexpr std::size_t kKeep = 1 << 14;
        if (values.capacity() > kKeep) std::vector<Json>().swap(values);
        if (keys.capacity() > kKeep) std::vector<std::string>().swap(keys);
    }
};

/// Builds the Json tree. Values of open containers wait on one stack; each container is built
/// once, at its closing bracket, with its final size.
class TreeBuilder {
public:
    TreeBuilder(const JsonParser::Options& options, Scratch& scratch)
        : m_options(options), m_values(scratch.values), m_keys(scratch.keys) {}

    Json take() { return std::move(m_values.back()); }

    void null() { m_values.emplace_back(nullptr); }
    void boolean(bool v) { m_values.emplace_back(v); }
    void integer(std::int64_t v, std::string_view) { m_values.emplace_back(v); }
    void unsignedInteger(std::uint64_t v, std::string_view) { m_values.emplace_back(v); }
    void real(std::string_view text) {
        const double value = jsonRealValue(text);
        if (m_options.exactNumbers && !doubleHoldsText(value, text)) {
            m_values.push_back(ExactNumber::make(value, text));
        } else {
            m_values.emplace_back(value);
        }
    }
    void string(std::string_view v, bool) { m_values.emplace_back(std::string(v)); }
    void key(std::string_view k, bool) { m_keys.emplace_back(k); }
    void openObject() { m_frames.push_back(Frame{true, m_values.size(), m_keys.size()}); }
    void openArray() { m_frames.push_back(Frame{false, m_values.size(), m_keys.size()}); }

    void close() {
        const Frame frame = m_frames.back();
        m_frames.pop_back();
        const std::size_t count = m_values.size() - frame.firstValue;
        Json container(frame.isObject ? Json::value_t::object : Json::value_t::array);
        if (frame.isObject) {
            buildObject(container.get_ref<Json::object_t&>(), frame, count);
            m_keys.resize(frame.firstKey);
        } else {
            auto& items = container.get_ref<Json::array_t&>();
            items.reserve(count);
            for (std::size_t i = frame.firstValue; i < m_values.size(); ++i) {
                items.push_back(std::move(m_values[i]));
            }
        }
        m_values.resize(frame.firstValue);
        m_values.push_back(std::move(container));
    }

private:
    struct Frame {
        bool isObject;
        std::size_t firstValue;
        std::size_t firstKey;
    };

    void buildObject(Json::object_t& members, const Frame& frame, std::size_t count) {
        members.reserve(count);
        // A repeated key keeps its first place and takes the last value, as ordered_json does.
        // Small objects are checked by a walk, large ones through an index (plain ordered_json
        // building is quadratic in the number of keys).
        constexpr std::size_t kIndexFrom = 16;
        if (count < kIndexFrom) {
            for (std::size_t i = 0; i < count; ++i) {
                std::string& key = m_keys[frame.firstKey + i];
                Json& value = m_values[frame.firstValue + i];
                const auto seen =
                    std::find_if(members.begin(), members.end(),
                                 [&](const auto& member) { return member.first == key; });
                if (seen != members.end())
                    seen->second = std::move(value);
                else
                    members.emplace_back(std::move(key), std::move(value));
            }
            return;
        }
        std::unordered_map<std::string_view, std::size_t> index;
        index.reserve(count);
        for (std::size_t i = 0; i < count; ++i) {
            const std::string& key = m_keys[frame.firstKey + i];
            const auto [it, added] = index.emplace(key, members.size());
            Json& value = m_values[frame.firstValue + i];
            if (added) {
                members.emplace_back(key, std::move(value));
            } else {
                members.begin()[static_cast<std::ptrdiff_t>(it->second)].second = std::move(value);
            }
        }
    }

    const JsonParser::Options& m_options;
    std::vector<Json>& m_values;
    std::vector<std::string>& m_keys;
    std::vector<Frame> m_frames;
};

}  // namespace

Json JsonParser::parse(std::string_view text, const Options& options) {
    thread_local Scratch scratch;
    // A parse that fails half-way leaves values behind; every parse starts clean either way.
    scratch.reset();
    TreeBuilder builder(options, scratch);
    JsonLexer<TreeBuilder>(text, options.maxDepth, builder).run();
    Json result = builder.take();
    scratch.reset();
    return result;
}

}  // namespace vitrel::support::format
