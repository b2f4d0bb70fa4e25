#include "support/format/JsonTape.h"

#include "support/format/JsonLexer.h"
#include "support/format/JsonValueRef.h"

namespace vitrel::support::format {

class JsonTapeBuilder {
public:
    explicit JsonTapeBuilder(JsonTape& tape) : m_nodes(tape.m_nodes), m_unescaped(tape.m_unescaped) {}

    void null() { leaf(JsonTape::Type::Null); }
    void boolean(bool v) { leaf(v ? JsonTape::Type::True : JsonTape::Type::False); }
    void integer(std::int64_t v, std::string_view text) {
        leaf(JsonTape::Type::Integer, text).integer = v;
    }
    void unsignedInteger(std::uint64_t v, std::string_view text) {
        leaf(JsonTape::Type::Unsigned, text).unsignedInteger = v;
    }
    void real(std::string_view text) { leaf(JsonTape::Type::Real, text); }
    void string(std::string_view v, bool fromSource) {
        leaf(JsonTape::Type::String, kept(v, fromSource));
    }
    void key(std::string_view k, bool fromSource) {
        // Keys are nodes of their own, not counted as members.
        push(JsonTape::Type::String, kept(k, fromSource));
    }
    void openObject() { open(JsonTape::Type::Object); }
    void openArray() { open(JsonTape::Type::Array); }
    void close() {
        JsonTape::Node& container = m_nodes[m_open.back()];
        m_open.pop_back();
        container.end = static_cast<std::uint32_t>(m_nodes.size());
    }

private:
    std::string_view kept(std::string_view v, bool fromSource) {
        if (fromSource) return v;
        return m_unescaped.emplace_back(v);
    }

    JsonTape::Node& push(JsonTape::Type type, std::string_view text = {}) {
        JsonTape::Node& node = m_nodes.emplace_back();
        node.type = type;
        node.end = static_cast<std::uint32_t>(m_nodes.size());
        node.size = static_cast<std::uint32_t>(text.size());
        node.text = text.data();
        node.unsignedInteger = 0;
        return node;
    }

    JsonTape::Node& leaf(JsonTape::Type type, std::string_view text = {}) {
        countMember();
        return push(type, text);
    }

    void open(JsonTape::Type type) {
        countMember();
        push(type);
        m_open.push_back(static_cast<std::uint32_t>(m_nodes.size() - 1));
    }

    void countMember() {
        if (!m_open.empty()) ++m_nodes[m_open.back()].size;
    }

    std::vector<JsonTape::Node>& m_nodes;
    std::deque<std::string>& m_unescaped;
    std::vector<std::uint32_t> m_open;
};

void JsonTape::parse(std::string_view text, std::size_t maxDepth) {
    m_nodes.clear();
    m_unescaped.clear();
    // Node indices and string lengths are 32-bit.
    if (text.size() >= UINT32_MAX) throw JsonFormatError("JSON text too large");
    JsonTapeBuilder builder(*this);
    try {
        JsonLexer<JsonTapeBuilder>(text, maxDepth, builder).run();
    } catch (...) {
        m_nodes.clear();
        m_unescaped.clear();
        throw;
    }
}

JsonValueRef JsonTape::root() const {
    if (m_nodes.empty()) throw JsonFormatError("no JSON document read");
    return JsonValueRef(*this, 0);
}

}  // namespace vitrel::support::format
