#include "libconfig/MessagesSection.h"

#include "libio/InputShims.h"
#include "libio/InputStream.h"
#include "libio/IoException.h"
#include "libbase/Format.h"
#include "libbase/UndefinedVariable.h"
#include "libconfig/EndOfLine.h"
#include "libconfig/Keyword.h"
#include "libconfig/Logrange.h"
#include "libconfig/QuotedString.h"
#include "libconfig/ValueLine.h"
#include "libconfig/Whitespace.h"
#include "libdebug/Exception.h"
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
    stream >> blanks >> shims::caseliteral("<" + name + ">") >> eol;
    for (;;) {
        if (stream.peek() == -1)
            throw io::ParseFailed("Premature EOF", __FILE__, __LINE__);
        std::string word;
        stream >> blanks >> keyword(word);
        if (word == "</" + name + ">") {
            stream >> shims::verbose(shims::commit(eol), closeName);
            return;
        }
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
        std::string text;
        stream >> value_line(quoted_string(text), word);
        try {
            base::format(text).expand();
        } catch (const debug::Exception& e) {
            throw io::ParseFailed("Syntax error in log message: " + e.message(), e.file(), e.line());
        }
        m_target.set(word, text);
    });
}

void logsections_section::parse(io::InputStream& stream) const
{
    readBlock(stream, "sections", "</Sections>", [&](const std::string& word) {
        log::Range range = log::Range::ALL;
        stream >> value_line(logrange(range), word);
        m_target.set(word, range);
    });
}

} // namespace input_shims
} // namespace config
} // namespace tamrix
