// The HTML tree builder: turns the tokeniser's events into one tree of
// nodes below a DOCUMENT node, repairing bad nesting with the fixed rules
// (implicit closes; moving, unwrapping or splitting misplaced elements),
// folding blanks in text and decoding character references into one-byte
// text. Given the bytes of an HTML body; produces a reference to the tree,
// valid until the next parse or the destruction of the parser. It never
// rejects a document; only its limits stop it, with LimitExceeded: 10000
// open nodes ("Nesting limit exceeded"), 100000 live nodes ("Node limit
// exceeded"), and attribute data beyond twice the input plus 64 KiB
// ("Attribute limit exceeded"; only a script or style tag whose content
// fails to parse, read again, can pass on the same attributes twice). The
// partial tree then stays until the next parse. Broken invariants are
// assertion failures.
//
// No step recurses with the input: nesting is resolved from a work list
// (same order as the recursive rule), and the rule answers along the chain
// of open nodes are kept per level (OpenPath).
#pragma once

#include "libhtml/CountingAllocator.h"
#include "libhtml/NestingRules.h"
#include "libhtml/Node.h"
#include "libhtml/OpenPath.h"
#include "libhtml/StreamParser.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tamrix {
namespace html {

class DocumentParser : public StreamParser {
public:
    static constexpr std::uint64_t DEFAULT_MAX_NESTING = 10000;
    static constexpr std::uint64_t DEFAULT_MAX_NODES = 100000;
    // Attribute bytes (name, value and one for the pair) allowed per input
    // byte, and in addition.
    static constexpr std::uint64_t ATTRIBUTE_BYTES_PER_INPUT_BYTE = 2;
    static constexpr std::uint64_t EXTRA_ATTRIBUTE_BYTES = 64 * 1024;

    DocumentParser();
    ~DocumentParser() override;
    DocumentParser(const DocumentParser&) = delete;
    DocumentParser& operator=(const DocumentParser&) = delete;

    Tree& parse(const char* data, std::size_t length);
    Tree& parse(const std::string& text);

    // Its count is the number of live nodes of the tree.
    const CountingAllocator<Node>& allocator() const { return m_alloc; }

protected:
    void onXmlDeclaration(const std::string& name, const Attributes& attributes) override;
    void onDeclaration(const std::string& name, const std::string& text) override;
    void onComment(const std::string& text) override;
    void onText(const std::string& text) override;
    void onCdata(const std::string& text) override;
    void onOpen(const std::string& name, const Attributes& attributes) override;
    void onClose(const std::string& name) override;

    // The open node that a new node of the type closes first, else a
    // position without a node.
    virtual Tree::sibling_iterator findImplicitCloseNode(NodeType type);
    // An end tag of the type that does not match the current node is ignored.
    virtual bool ignoreMismatchedClose(NodeType type);
    virtual NestingAction getNestingAction(NodeType parent, NodeType child) const;

    void openNode(const Node& node);
    void openNode(Node&& node);
    void closeNode();
    void resolveNesting(Tree::sibling_iterator node);
    void resolveNestingWithin(Tree::sibling_iterator node);
    NestingAction computeNestingAction(Tree::sibling_iterator node) const;

private:
    friend class OpenPath;
    typedef Tree::node_type node_type;

    // One entry of the nesting work list.
    struct Work {
        node_type* node; // the node to resolve, or null for a child walk
        node_type* next; // a child walk's next child
    };

    void resolve(node_type* node, node_type* within);
    // One round of resolving node; true when it is settled. A split leaves
    // the node whose children are to be resolved in within.
    bool resolveStep(node_type* node, node_type*& within);
    NestingAction actionFor(const node_type* node) const;
    node_type* split(node_type* node, node_type* parent);
    void moveBefore(node_type* node, node_type* next);
    void moveAfter(node_type* node, node_type* prev);
    void moveChildrenToEnd(node_type* from, node_type* to);
    void checkNodeLimit() const;
    // The number of open nodes below the document.
    std::uint64_t nesting() const;
    // Closes open nodes up to and including the nearest one of the type.
    void closeThrough(NodeType type);
    std::string foldText(const std::string& text) const;
    static std::string cleanValue(const std::string& value);

    std::uint64_t m_maxNesting;
    std::uint64_t m_maxNodes;
    CountingAllocator<Node> m_alloc;
    Tree m_document;
    bool m_lastWasSpace;

    std::uint64_t m_maxAttributeBytes;
    std::uint64_t m_attributeBytes;
    // Its answers are a cache; const queries fill it.
    mutable OpenPath m_path;
    std::vector<Work> m_work;
};

} // namespace html
} // namespace tamrix
