// Random HTML documents for the peer tests: mails that Python's html.parser
// reads as the tokeniser does (wellFormedMail), and documents that write
// html, head, body and tbody and nest only as the tree builder's rules
// accept, so that html5lib builds the same tree (acceptedDocument). The
// same seed gives the same documents.
#pragma once

#include <random>
#include <string>

namespace tamrix {
namespace html {
namespace test {

class DocumentGenerator {
public:
    explicit DocumentGenerator(unsigned seed) : m_random(seed) {}

    unsigned pick(unsigned n) { return m_random() % n; }

    std::string word()
    {
        static const char* const PARTS[] = {"&amp;", "&lt;", "&gt;", "&quot;", "&eacute;",
                                            "&copy;", "&#65;", "&#x42;", "\xE9"};
        std::string w;
        const unsigned length = 1 + pick(7);
        for (unsigned i = 0; i < length; ++i)
            w += pick(12) == 0 ? PARTS[pick(9)] : std::string(1, static_cast<char>('a' + pick(26)));
        return w;
    }

    std::string words()
    {
        static const char* const BLANKS[] = {" ", " ", "  ", "\n", " \t"};
        std::string text = word();
        const unsigned n = pick(5);
        for (unsigned i = 0; i < n; ++i)
            text += BLANKS[pick(5)] + word();
        return text;
    }

    std::string mixedCase(const std::string& name)
    {
        std::string out = name;
        for (char& c : out)
            if (pick(3) == 0 && c >= 'a' && c <= 'z')
                c = static_cast<char>(c - 'a' + 'A');
        return out;
    }

    std::string attributes()
    {
        static const char* const NAMES[] = {"href", "class", "id", "title", "style", "data", "Alt"};
        std::string out;
        const unsigned n = pick(4);
        for (unsigned i = 0; i < n; ++i) {
            out += (pick(3) ? " " : "  ") + std::string(NAMES[pick(7)]);
            switch (pick(5)) {
            case 0:
                break;
            case 1:
                out += "=v" + std::to_string(pick(100));
                break;
            case 2:
                out += "='single " + std::to_string(pick(100)) + "'";
                break;
            default:
                out += (pick(2) ? "=\"" : " = \"") + std::string("x y>z/") + "\"";
            }
        }
        return out;
    }

    // A mail html.parser reads as we do.
    std::string mail(int depth)
    {
        std::string out;
        const unsigned n = 1 + pick(6);
        for (unsigned i = 0; i < n; ++i) {
            switch (pick(depth > 0 ? 9 : 4)) {
            case 0:
            case 1:
                out += words();
                break;
            case 2:
                out += "<!--" + words() + " - -->";
                break;
            case 3:
                out += pick(2) ? "<br/>" : "<img src=\"a.gif\" alt=x />";
                break;
            case 4:
                out += "<script>var a = 1 > 0 && b < 2;</script>";
                break;
            case 5:
                out += "<style type=\"text/css\">p { color: red }</style>";
                break;
            default: {
                static const char* const TAGS[] = {"div", "p", "b", "span", "a", "td", "h1", "font"};
                const std::string tag = mixedCase(TAGS[pick(8)]);
                out += "<" + tag + attributes() + ">" + mail(depth - 1) + "</" + mixedCase(tag) + ">";
            }
            }
        }
        return out;
    }

    std::string wellFormedMail()
    {
        return "<!DOCTYPE html>\n<" + mixedCase("html") + "><head><title>" + words() +
               "</title></head>\n<body" + attributes() + ">" + mail(4) + "</body></html>\n";
    }

    // Flow content: blocks, phrasing and text.
    std::string flow(int depth, bool inA)
    {
        std::string out;
        const unsigned n = 1 + pick(4);
        for (unsigned i = 0; i < n; ++i) {
            const unsigned kind = pick(depth > 0 ? 12 : 2);
            if (kind < 2) {
                out += phrasing(depth - 1, inA);
                continue;
            }
            switch (kind) {
            case 2:
            case 3: {
                static const char* const BLOCKS[] = {"div", "blockquote", "center"};
                const std::string tag = mixedCase(BLOCKS[pick(3)]);
                out += "<" + tag + ">" + flow(depth - 1, inA) + "</" + tag + ">";
                break;
            }
            case 4:
            case 5: {
                static const char* const HEADINGS[] = {"p", "h1", "h2", "h3"};
                const std::string tag = HEADINGS[pick(4)];
                out += "<" + tag + ">" + phrasing(depth - 1, inA) + "</" + tag + ">";
                break;
            }
            case 6: {
                const std::string tag = pick(2) ? "ul" : "ol";
                out += "<" + tag + ">";
                for (unsigned j = 0, m = 1 + pick(3); j < m; ++j)
                    out += "<li>" + flow(depth - 1, inA) + "</li>";
                out += "</" + tag + ">";
                break;
            }
            case 7:
                out += "<dl>";
                for (unsigned j = 0, m = 1 + pick(3); j < m; ++j)
                    out += pick(2) ? "<dt>" + phrasing(depth - 1, inA) + "</dt>"
                                   : "<dd>" + flow(depth - 1, inA) + "</dd>";
                out += "</dl>";
                break;
            case 8:
                out += "<table><tbody>";
                for (unsigned j = 0, m = 1 + pick(2); j < m; ++j) {
                    out += "<tr>";
                    for (unsigned k = 0, c = 1 + pick(3); k < c; ++k) {
                        const std::string cell = pick(3) ? "td" : "th";
                        out += "<" + cell + ">" + flow(depth - 1, inA) + "</" + cell + ">";
                    }
                    out += "</tr>";
                }
                out += "</tbody></table>";
                break;
            case 9:
                out += "<pre>" + word() + " " + phrasing(depth - 1, inA, true) + "</pre>";
                break;
            default:
                out += phrasing(depth - 1, inA);
            }
        }
        return out;
    }

    // Phrasing content: inline elements and text (no "a" inside an "a",
    // no image directly in a "pre").
    std::string phrasing(int depth, bool inA, bool inPre = false)
    {
        std::string out;
        const unsigned n = 1 + pick(4);
        for (unsigned i = 0; i < n; ++i) {
            const unsigned kind = pick(depth > 0 ? 8 : 3);
            if (kind < 3) {
                out += words() + (pick(2) ? " " : "");
            } else if (kind == 3) {
                out += pick(2) || inPre ? "<br>" : "<img src=x>";
            } else {
                static const char* const INLINE[] = {"b", "i", "em", "strong", "span", "code", "a"};
                const std::string tag = INLINE[pick(inA ? 6 : 7)];
                out += "<" + mixedCase(tag) + ">" + phrasing(depth - 1, inA || tag == "a") + "</" +
                       tag + ">";
            }
        }
        return out;
    }

    std::string acceptedDocument()
    {
        return "<!DOCTYPE html><html><head><title>" + words() + "</title></head><body>" +
               flow(5, false) + "</body></html>";
    }

private:
    std::mt19937 m_random;
};

} // namespace test
} // namespace html
} // namespace tamrix
