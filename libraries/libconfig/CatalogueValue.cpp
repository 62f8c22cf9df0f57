#include "libconfig/CatalogueValue.h"

#include "libbase/Format.h"
#include "libbase/UndefinedVariable.h"
#include "libconfig/QuotedString.h"
#include "libconfig/ValueLine.h"
#include "libdebug/Exception.h"
#include "libio/InputStream.h"
#include "libio/IoException.h"

#include <utility>

namespace tamrix {
namespace config {
namespace input_shims {

catalogue_value::catalogue_value(const io::input_shim& value, std::function<void()> apply)
    : m_value(value), m_apply(std::move(apply))
{
}

void catalogue_value::parse(io::InputStream& stream) const
{
    stream >> m_value;
    m_apply();
}

void readTemplateLine(io::InputStream& stream, const std::string& word, const std::string& syntaxError,
                      const std::function<void(const std::string&)>& set)
{
    std::string text;
    const quoted_string quoted(text);
    const catalogue_value value(quoted, [&] {
        // The template's own exception is no ParseFailed, so value_line
        // lets it through without the name in front; it is worded below.
        base::format(text).expand();
        set(text);
    });
    try {
        stream >> value_line(value, word);
    } catch (const io::IoException&) {
        throw;
    } catch (const base::UndefinedVariable&) {
        throw;
    } catch (const debug::Exception& e) {
        throw io::ParseFailed(syntaxError + ": " + e.message(), e.file(), e.line());
    }
}

} // namespace input_shims
} // namespace config
} // namespace tamrix
