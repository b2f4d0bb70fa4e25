#pragma once
// A JSON document read into one flat list of 16-byte nodes whose strings and numbers refer to
// the source text: no tree of heap objects is built, so decoding records straight from text is
// several times faster than through Json. Read it through JsonValueRef (root()).
//
// Same grammar, limits and errors as JsonParser, but for a number beyond the range of double
// (see parse). Numbers keep their text, so decimals read from a tape are exact whatever their
// size.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vitrel::support::format {

class JsonValueRef;

class JsonTape {
public:
    enum class Type : std::uint8_t {
        Null,
        False,
        True,
        Integer,
        Unsigned,
        Real,
        String,
        Array,
        Object
    };

    struct Node {
        Type type;
        /// The text is in the tape's own buffer (a string whose escapes were decoded) rather
        /// than in the source.
        bool decoded;
        /// Index one past the node's subtree (containers hold their elements, objects a key
        /// node before each value).
        std::uint32_t end;
        /// Containers: number of elements or members. Strings and numbers: length of text.
        std::uint32_t size;
        /// Strings and numbers: where their text starts.
        std::uint32_t offset;
    };

    /// Reads text, which must outlive the tape's use and stay unchanged. Throws JsonFormatError
    /// on malformed text, invalid UTF-8 in strings or nesting beyond maxDepth. A number beyond
    /// the range of double is kept as written and refused only when it is read as a number
    /// (JsonValueRef::real, DecimalConverter), so a record that never reads it is still
    /// decoded. The previous content is replaced; storage is reused.
    void parse(std::string_view text, std::size_t maxDepth = 256);
    /// Forgets the document, giving back storage a large one needed.
    void clear();

    JsonValueRef root() const;
    const Node& node(std::uint32_t index) const { return m_nodes[index]; }
    /// Characters of a string (unescaped) or number (as written).
    std::string_view text(const Node& node) const {
        return {(node.decoded ? m_decoded.data() : m_source) + node.offset, node.size};
    }

private:
    friend class JsonTapeBuilder;

    const char* m_source = nullptr;
    std::vector<Node> m_nodes;
    std::string m_decoded;
};

}  // namespace vitrel::support::format
