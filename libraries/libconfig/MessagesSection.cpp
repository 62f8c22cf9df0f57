/*
 * Reads the <messages> and <sections> blocks. readBlock handles the tag lines, the end checks and
 * the error mapping. Each block passes it a lambda that reads one name's line and stores the value
 * in its catalogue under that name.
 */
#include "libconfig/MessagesSection.h"

#include "libio/InputShims.h"
#include "libio/InputStream.h"
#include "libio/IoException.h"
#include "libbase/UndefinedVariable.h"
#include "libconfig/CatalogueValue.h"
#include "libconfig/EndOfLine.h"
#include "libconfig/Keyword.h"
#include "libconfig/OpenSection.h"
#include "libconfig/Logrange.h"
#include "libconfig/QuotedString.h"
#include "libconfig/ValueLine.h"
#include "libconfig/Whitespace.h"
#include <functional>
#include <string>

namespace tamrix {
namespace config {
namespace input_shims {

namespace shims = io::input_shims;

void readBlock(io::InputStream& stream, const std::string& name, const std::string& closeName,
               const std::function<void(const std::string&)>& read)
{
    const shims::optional blanks(ws);
    stream >> blanks;
    // The line is taken before the opening tag is read, so error messages name the line where the
    // block began.
    const open_section open(name, stream.line());
    stream >> shims::caseliteral("<" + name + ">") >> eol;
    for (;;) {
        stream >> blanks;
        // Checked at the start of each line, so input that ends inside the block fails with where
        // the block opened rather than as a missing keyword.
        open.refuseEnd(stream);
        std::string word;
        stream >> keyword(word);
        if (word == open.closeTag()) {
            stream >> shims::verbose(shims::commit(eol), closeName);
            return;
        }
        // A closing tag of another block fails hard here; any other word goes to read.
        open.refuseClosingTag(word);
        try {
            read(word);
        } catch (const base::UndefinedVariable& e) {
            throw io::ParseFailed(e.message(), e.file(), e.line());
        }
    }
}

void messages_section::parse(io::InputStream& stream) const
{
    readBlock(stream, "messages", "</Messages>", [&](const std::string& word) {
        readTemplateLine(stream, word, "Syntax error in log message",
                         [&](const std::string& text) { m_target.set(word, text); });
    });
}

void logsections_section::parse(io::InputStream& stream) const
{
    readBlock(stream, "sections", "</Sections>", [&](const std::string& word) {
        // The range is fresh for each line, so a bound that is missing from the text comes from
        // the full range, not from a previous line.
        log::Range range = log::Range::ALL;
        const logrange rangeValue(range);
        const catalogue_value value(rangeValue, [&] { m_target.set(word, range); });
        stream >> value_line(value, word);
    });
}

} // namespace input_shims
} // namespace config
} // namespace tamrix
