/*
 * Turns the events of one JsonLexer run into a flat node list in document order. The builder
 * appends a node for each key and value and keeps a stack of the containers still open, through
 * which it counts members and fills in where each subtree ends. The tape owns the nodes and the
 * decoded strings; parsing replaces both, and reading starts at node 0.
 */
#include "support/format/JsonTape.h"

#include "support/format/JsonLexer.h"
#include "support/format/JsonValueRef.h"

namespace vitrel::support::format {

class JsonTapeBuilder {
public:
    explicit JsonTapeBuilder(JsonTape& tape) : m_tape(tape) {}

    void null() { leaf(JsonTape::Type::Null); }
    void boolean(bool v) { leaf(v ? JsonTape::Type::True : JsonTape::Type::False); }
    void integer(std::int64_t, std::string_view text) { leaf(JsonTape::Type::Integer, text, true); }
    void unsignedInteger(std::uint64_t, std::string_view text) {
        leaf(JsonTape::Type::Unsigned, text, true);
    }
    void real(std::string_view text) { leaf(JsonTape::Type::Real, text, true); }
    // Kept as written: reading it as a number fails (JsonValueRef::real), leaving it unread
    // does not.
    void realBeyondDouble(std::string_view text) { leaf(JsonTape::Type::Real, text, true); }
    void string(std::string_view v, bool fromSource) {
        leaf(JsonTape::Type::String, v, fromSource);
    }
    void key(std::string_view k, bool fromSource) {
        // Keys are nodes of their own, not counted as members.
        push(JsonTape::Type::String, k, fromSource);
    }
    void openObject() { open(JsonTape::Type::Object); }
    void openArray() { open(JsonTape::Type::Array); }
    void close() {
        // In {"a":[1,2]} the nodes are 0 object, 1 key, 2 array, 3 and 4 numbers. Closing the
        // array and then the object sets both ends to 5; their sizes are 2 and 1.
        JsonTape::Node& container = m_tape.m_nodes[m_open.back()];
        m_open.pop_back();
        container.end = static_cast<std::uint32_t>(m_tape.m_nodes.size());
    }

private:
    void push(JsonTape::Type type, std::string_view text = {}, bool fromSource = true) {
        JsonTape::Node& node = m_tape.m_nodes.emplace_back();
        node.type = type;
        // One past the node itself, which is final for a leaf; close() overwrites it for a
        // container.
        node.end = static_cast<std::uint32_t>(m_tape.m_nodes.size());
        node.size = static_cast<std::uint32_t>(text.size());
        node.decoded = !fromSource;
        if (fromSource) {
            node.offset =
                text.empty() ? 0 : static_cast<std::uint32_t>(text.data() - m_tape.m_source);
        } else {
            // An offset rather than a pointer, since appending may move the buffer.
            node.offset = static_cast<std::uint32_t>(m_tape.m_decoded.size());
            m_tape.m_decoded.append(text);
        }
    }

    void leaf(JsonTape::Type type, std::string_view text = {}, bool fromSource = true) {
        countMember();
        push(type, text, fromSource);
    }

    void open(JsonTape::Type type) {
        // Counted before the push, while the top of the stack is still the parent.
        countMember();
        push(type);
        m_open.push_back(static_cast<std::uint32_t>(m_tape.m_nodes.size() - 1));
    }

    void countMember() {
        if (!m_open.empty()) ++m_tape.m_nodes[m_open.back()].size;
    }

    JsonTape& m_tape;
    // Indices of the containers not yet closed, innermost last; indices stay valid when the node
    // list reallocates.
    std::vector<std::uint32_t> m_open;
};

void JsonTape::clear() {
    m_source = nullptr;
    m_nodes.clear();
    m_decoded.clear();
    constexpr std::size_t kKeepNodes = 1 << 16;
    if (m_nodes.capacity() > kKeepNodes) std::vector<Node>().swap(m_nodes);
    if (m_decoded.capacity() > kKeepNodes) std::string().swap(m_decoded);
}

void JsonTape::parse(std::string_view text, std::size_t maxDepth) {
    clear();
    // Offsets, sizes and node indices are 32-bit.
    if (text.size() >= UINT32_MAX) throw JsonFormatError("JSON text too large");
    m_source = text.data();
    JsonTapeBuilder builder(*this);
    try {
        JsonLexer<JsonTapeBuilder>(text, maxDepth, builder).run();
    } catch (...) {
        // A failed parse leaves an empty tape, so root() throws instead of exposing half a
        // document.
        clear();
        throw;
    }
}

JsonValueRef JsonTape::root() const {
    if (m_nodes.empty()) throw JsonFormatError("no JSON document read");
    return JsonValueRef(*this, 0);
}

}  // namespace vitrel::support::format
