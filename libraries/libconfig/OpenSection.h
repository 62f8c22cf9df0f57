// A block of the configuration file whose opening tag has been read and
// whose closing tag has not: its tag name and the line of its opening tag.
// A forgotten or mistyped closing tag shows only far from where the block
// began, often inside a block nested several levels deep, so every reader
// of a block asks it at the start of each line and for each word it does
// not know; the errors then name the block that is still open and the
// line that opened it. Every refusal is io::ParseFailed (hard: the block
// has been claimed); refuseEnd and refuseClosingTag do nothing when there
// is nothing to refuse.
#pragma once

#include <string>

namespace tamrix {
namespace io {
class InputStream;
}
namespace config {
namespace input_shims {

class open_section {
public:
    // The tag's name in any case (kept in lower case), without brackets.
    open_section(const std::string& name, unsigned int line);

    const std::string& name() const { return m_name; }
    // "</name>", as the keyword reader hands a closing tag on.
    std::string closeTag() const;
    // "<name> opened at line <n>".
    std::string opening() const;

    // Where one of the block's lines may begin: the end of input is
    // "<name> opened at line <n> is not closed".
    void refuseEnd(io::InputStream& stream) const;
    // A word that the block does not know: the closing tag of another block
    // is "closing tag `</other>' does not match <name> opened at line <n>".
    // Any other word is the caller's to report.
    void refuseClosingTag(const std::string& word) const;
    // A word that the block does not know, refused with the block's own
    // text ("invalid keyword"): the closing tag of another block as above;
    // an opening tag, often the next block after a forgotten closing tag,
    // "<text> `<tag>' inside <name> opened at line <n>"; any other word
    // "<text> `<word>'" (quote: the opening quote mark).
    [[noreturn]] void refuseWord(const std::string& word, const std::string& text,
                                 const std::string& quote = "`") const;

private:
    std::string m_name;
    unsigned int m_line;
};

} // namespace input_shims
} // namespace config
} // namespace tamrix
