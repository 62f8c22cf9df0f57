// The converter of HTML parts: the text a reader of the rendered page would
// see, as one new "text/plain" buffer that is converted again as plain
// text, the part's links (from link attributes, and found by the link
// extractors in the hidden text of SCRIPT, STYLE and TITLE), FULL_SIZE and
// DANGEROUS_IFRAME (the number of IFRAME elements). Text is shown when its
// parent's computed style is visible (HtmlStyle.h); when nothing visible is
// left, a second pass ignores font sizes, and a page with less than
// SCRIPT_TEXT_LIMIT visible bytes gets its SCRIPT texts appended.
//
// Bounds: the tree builder's nesting and node limits; past them the output
// is the input's bytes unchanged, without links or DANGEROUS_IFRAME. At most
// MAX_LINKS links per part come from this converter. The style pass and
// the text walk follow the tree's links without recursion, so the depth of
// a document costs no stack. The tree builder's node counter is back at 0
// after every conversion, thrown or not. Other failures (an undefined or
// broken DYNAMIC_LINKS_TLD_REGEX, memory) are thrown.
#pragma once

#include "libbase/SharedPtr.h"
#include "libconverter/Converter.h"
#include "libhtml/Node.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_set>

namespace tamrix {
namespace converter {

class HtmlLinkParser;
class MemoryIoBuffer;

class HtmlConverter : public Converter {
public:
    // The most links the result holds through this converter.
    static constexpr std::size_t MAX_LINKS = 1000;
    // Below this many visible bytes, SCRIPT texts are appended.
    static constexpr std::uint64_t SCRIPT_TEXT_LIMIT = 100;

    // rawLinks: link attributes are taken as written (no flag of the link
    // parser), else anchors and links without domain are dropped and
    // relative links rebased.
    explicit HtmlConverter(bool rawLinks);
    ~HtmlConverter() override;

    // converter::Converter
    void convert(const IoBuffer& input, ConverterResult& result) const override;

    // The text walk over the whole tree; secondPass shows text of any size.
    void extract(const html::Tree& tree, MemoryIoBuffer& output, ConverterResult& result,
                 const HtmlLinkParser& linkParser, bool secondPass) const;

private:
    // linkValues: the link attributes already taken by this walk.
    void extract(const html::Tree::node_type& node, const html::Tree::node_type* parent, MemoryIoBuffer& output,
                 ConverterResult& result, const HtmlLinkParser& linkParser, bool secondPass,
                 std::unordered_set<const std::string*>& linkValues) const;
    base::SharedPtr<MemoryIoBuffer> createBuffer(std::uint64_t size) const;

    const bool m_rawLinks;
};

} // namespace converter
} // namespace tamrix
