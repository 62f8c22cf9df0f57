/*
 * Turns HTML bytes into one plain-text memory buffer and a set of links. The document is parsed,
 * its base href becomes the link parser's base, and a stylesheet is parsed and applied to the
 * tree. The tree is then walked children-first to write visible text, gather links from href and
 * src attributes and from script, style and title text, and count iframes; script text is appended
 * at the end. If the text is only whitespace, the walk runs again with font size reset. If the
 * parser throws LimitExceeded, the raw bytes become the output.
 */
#include "libconverter/HtmlConverter.h"

#include "libbase/Ascii.h"
#include "libconverter/ConverterResult.h"
#include "libconverter/HtmlLinkParser.h"
#include "libconverter/HtmlStyle.h"
#include "libconverter/MemoryIoBuffer.h"
#include "libconverter/SizeVariable.h"
#include "libcss/Parse.h"
#include "libdebug/Assert.h"
#include "libhtml/DocumentParser.h"
#include "libhtml/LimitExceeded.h"
#include "liblinks/LinkExtractorSet.h"
#include "libsdkbase/DynamicVariables.h"
#include "libsdkbase/QrlVariables.h"
#include "libsvproto/Uri.h"

#include <string>
#include <unordered_set>
#include <vector>

namespace tamrix {
namespace converter {

namespace {

typedef html::Tree::node_type HtmlNode;

bool isOutputSpace(unsigned char c)
{
    // Bytes 0x80 and above never count as space here, whatever isSpace says of them.
    return c < 0x80 && base::ascii::isSpace(c);
}

void appendText(MemoryIoBuffer& output, const std::string& text)
{
    if (text.empty())
        return;
    const std::uint64_t size = output.bufferSize();
    // One leading space of the text is dropped when the output is empty or already ends in
    // whitespace; for example, output "a\n" plus text " b" gives "a\nb".
    const bool afterSpace = size == 0 || isOutputSpace(output.buffer()[size - 1]);
    if (afterSpace && text[0] == ' ')
        output.append(text.data() + 1, text.size() - 1);
    else
        output.append(text.data(), text.size());
}

void appendLinefeed(MemoryIoBuffer& output)
{
    std::uint64_t size = output.bufferSize();
    // Only trailing ' ' characters are trimmed before the linefeed, not tabs, so "a  " becomes
    // "a\n".
    while (size > 0 && output.buffer()[size - 1] == ' ')
        --size;
    output.resize(size);
    output.push('\n');
}

bool endsInLinefeed(const MemoryIoBuffer& output)
{
    return output.bufferSize() > 0 && output.buffer()[output.bufferSize() - 1] == '\n';
}

bool onlySpace(const MemoryIoBuffer& output)
{
    // This check has no ASCII guard, and an empty output counts as only space, which starts the
    // second pass.
    const unsigned char* bytes = output.buffer();
    for (std::uint64_t i = 0; i < output.bufferSize(); ++i)
        if (!base::ascii::isSpace(bytes[i]))
            return false;
    return true;
}

std::string getBaseUrl(const html::Tree& tree)
{
    using html::DOCUMENT;
    // Follows only the chain DOCUMENT, HTML, HEAD, BASE; an empty string comes back unless the
    // node reached is a BASE element.
    html::Tree::const_sibling_iterator node = html::Tree::beginChildren(&tree);
    TAMRIX_ASSERT(node->type() == DOCUMENT);
    node = html::maybeFindChild(tree, node, html::HTML);
    node = html::maybeFindChild(tree, node, html::HEAD);
    node = html::maybeFindChild(tree, node, html::BASE);
    return node->type() == html::BASE ? node->attribute("href") : std::string();
}

// Split copies of an element share its attribute values (the same strings),
// so a value already taken adds nothing: the result's links are a set, and
// the same value gives the same link. Taking it once per copy would parse
// a megabyte "href" 40,000 times.
void addLinkToResult(const std::string& value, const HtmlLinkParser& linkParser, ConverterResult& result,
                     std::unordered_set<const std::string*>& linkValues)
{
    // The limit is checked before any parsing, so once MAX_LINKS links are held no attribute is
    // parsed at all.
    if (value.empty() || result.links().size() >= HtmlConverter::MAX_LINKS || !linkValues.insert(&value).second)
        return;
    bool mailto = false;
    // parse sets mailto to choose between an e-mail and a web URI; an empty parse result adds
    // nothing.
    const std::string link = linkParser.parse(value, mailto);
    if (link.empty())
        return;
    result.addLink(svproto::Uri(mailto ? svproto::URI_TYPE_EMAIL : svproto::URI_TYPE_WEB, link));
}

HtmlLinkParserFlags allLinkParserFlags()
{
    // The complement of the default flags sets every flag bit; raw-link mode passes the default
    // flags instead.
    return ~HtmlLinkParserFlags();
}

const HtmlNode* leftmostLeaf(const HtmlNode* node)
{
    // Descends through first children to the first node, below this one, that a children-first
    // walk visits.
    while (node->firstChild)
        node = node->firstChild;
    return node;
}

} // namespace

HtmlConverter::HtmlConverter(bool rawLinks) : Converter(CONVERTER_HTML), m_rawLinks(rawLinks) {}

HtmlConverter::~HtmlConverter() = default;

void HtmlConverter::convert(const IoBuffer& input, ConverterResult& result) const
{
    static const char NO_BYTES[] = "";
    const std::uint64_t size = input.bufferSize();
    // A null input buffer is parsed as zero bytes of a static empty string, so the parser is never
    // handed a null pointer.
    const char* bytes = input.buffer() ? reinterpret_cast<const char*>(input.buffer()) : NO_BYTES;
    // FULL_SIZE is set before parsing, so it is present even when the limit is exceeded.
    result.setQrlVariable(sdkbase::FULL_SIZE, clampedSize(size));
    base::SharedPtr<MemoryIoBuffer> output = createBuffer(size);
    try {
        html::DocumentParser parser;
        // The parser's own tree, valid while the parser lives: the style
        // pass stores into its nodes.
        html::Tree& tree = parser.parse(bytes, size);

        HtmlLinkParser linkParser(dynamicVariables().get(sdkbase::DYNAMIC_LINKS_TLD_REGEX),
                                  m_rawLinks ? HtmlLinkParserFlags() : allLinkParserFlags());
        const std::string baseUrl = getBaseUrl(tree);
        if (!baseUrl.empty())
            linkParser.setBase(baseUrl);

        css::StyleMap sheet;
        parseStylesheet(tree, sheet);
        applyStyle(tree, sheet);

        // The first pass honours the styles. When it yields nothing but whitespace, a fresh buffer
        // takes a second pass, and links from the first pass stay in the result.
        extract(tree, *output, result, linkParser, false);
        if (onlySpace(*output)) {
            output = createBuffer(size);
            extract(tree, *output, result, linkParser, true);
        }
    } catch (const html::LimitExceeded&) {
        // On LimitExceeded the input bytes are copied unchanged into a fresh buffer; links added
        // before the throw remain in the result.
        output = createBuffer(size);
        output->assign(bytes, size);
    }
    // Each convert adds exactly one output buffer, whichever path it took.
    result.addIoBuffer(output);
}

void HtmlConverter::extract(const html::Tree& tree, MemoryIoBuffer& output, ConverterResult& result,
                            const HtmlLinkParser& linkParser, bool secondPass) const
{
    int iframes = 0;
    std::vector<const std::string*> scriptTexts;
    std::unordered_set<const std::string*> linkValues;
    // Walks without recursion: it starts at the leftmost leaf, then moves to the leftmost leaf of
    // the next sibling or, when there is none, up to the parent, so each node is visited after all
    // its children.
    const HtmlNode* node = tree.firstChild ? leftmostLeaf(tree.firstChild) : nullptr;
    while (node) {
        // Children of the tree root get a null parent, so the walk ends after them and the root
        // itself is never visited.
        const HtmlNode* parent = node->parent == &tree ? nullptr : static_cast<const HtmlNode*>(node->parent);
        extract(*node, parent, output, result, linkParser, secondPass, linkValues);
        if (node->value.type() == html::IFRAME)
            ++iframes;
        else if (node->value.type() == html::PCDATA && parent && parent->value.type() == html::SCRIPT)
            scriptTexts.push_back(&node->value.content());
        node = node->next ? leftmostLeaf(node->next) : parent;
    }
    // Script texts are appended, each on its own line, only when the visible text is under
    // SCRIPT_TEXT_LIMIT; the limit is checked once, so every script text is then appended however
    // long the output grows.
    if (output.bufferSize() < SCRIPT_TEXT_LIMIT) {
        for (const std::string* text : scriptTexts) {
            appendText(output, *text);
            appendLinefeed(output);
        }
    }
    output.finish();
    // Counts IFRAME elements only, not FRAME.
    result.setQrlVariable(sdkbase::DANGEROUS_IFRAME, iframes);
}

void HtmlConverter::extract(const html::Tree::node_type& node, const html::Tree::node_type* parent,
                            MemoryIoBuffer& output, ConverterResult& result, const HtmlLinkParser& linkParser,
                            bool secondPass, std::unordered_set<const std::string*>& linkValues) const
{
    const html::Node& value = node.value;
    // Block elements end a line only when the output has text not already ending in a linefeed, so
    // nested blocks give a single linefeed and a block at the very start adds none. Because nodes
    // are visited after their children, the break follows the element's own text.
    switch (value.type()) {
    case html::DOCUMENT:
    case html::ADDRESS:
    case html::BLOCKQUOTE:
    case html::CENTER:
    case html::DD:
    case html::DEL:
    case html::DIR:
    case html::DIV:
    case html::DL:
    case html::DT:
    case html::FIELDSET:
    case html::FORM:
    case html::H1:
    case html::H2:
    case html::H3:
    case html::H4:
    case html::H5:
    case html::H6:
    case html::HR:
    case html::INS:
    case html::ISINDEX:
    case html::LI:
    case html::MENU:
    case html::NOFRAMES:
    case html::NOSCRIPT:
    case html::OL:
    case html::P:
    case html::PRE:
    case html::TABLE:
    case html::TBODY:
    case html::TH:
    case html::THEAD:
    case html::TR:
    case html::UL:
        if (output.bufferSize() > 0 && !endsInLinefeed(output))
            appendLinefeed(output);
        break;
    case html::BR:
        // BR always adds a linefeed after trimming trailing spaces, so consecutive BRs give blank
        // lines.
        appendLinefeed(output);
        break;
    case html::TD:
        // A cell adds one space, which appendText drops when the output already ends in
        // whitespace.
        appendText(output, " ");
        break;
    case html::A:
    case html::AREA:
        addLinkToResult(value.attribute("href"), linkParser, result, linkValues);
        break;
    case html::FRAME:
    case html::IFRAME:
    case html::IMG:
    case html::SCRIPT:
        addLinkToResult(value.attribute("src"), linkParser, result, linkValues);
        break;
    case html::PCDATA: {
        const html::NodeType parentType = parent ? parent->value.type() : html::DOCUMENT;
        // Text inside SCRIPT, STYLE or TITLE is never written here; it is only searched by the
        // link extractor set, adding found links until MAX_LINKS are held.
        if (parentType == html::SCRIPT || parentType == html::STYLE || parentType == html::TITLE) {
            if (result.links().size() >= MAX_LINKS)
                break;
            links::LinkSet found;
            linkExtractorSet().search(value.content().data(), value.content().size(), found);
            for (const svproto::Uri& link : found) {
                if (result.links().size() >= MAX_LINKS)
                    break;
                result.addLink(link);
            }
            break;
        }
        // Visibility comes from the STYLEINFO that the style pass stored on the parent element;
        // text with no parent element uses a default Style.
        css::Style style = parent ? parent->value.customAttributes().get(STYLEINFO) : css::Style();
        // On the second pass the font size is reset to DEFAULT_FONTSIZE before the visibility
        // test, so a font size set by the page no longer decides it.
        if (secondPass)
            style.setFontSize(css::Style::DEFAULT_FONTSIZE);
        if (style.isVisible())
            appendText(output, value.content());
        break;
    }
    default:
        break;
    }
}

base::SharedPtr<MemoryIoBuffer> HtmlConverter::createBuffer(std::uint64_t size) const
{
    // Each output buffer draws on the converter's memory manager, reserves the input's size and is
    // typed text/plain, which the factory maps to the plain-text converter.
    const base::SharedPtr<MemoryIoBuffer> buffer = base::make_shared<MemoryIoBuffer>(memoryManager());
    buffer->reserve(size);
    buffer->setContentType("text/plain");
    return buffer;
}

} // namespace converter
} // namespace tamrix
