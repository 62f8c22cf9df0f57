/*
 * Parses a time of day written as digits, a colon, then digits, each step committed so a mismatch
 * is hard. Both numbers are range-checked before the target is written, so a failed value leaves
 * the target untouched.
 */
#include "config/parser/TimeHourMinute.h"

#include "libbase/Convert.h"
#include "libdebug/Exception.h"
#include "libio/InputShims.h"
#include "libio/InputStream.h"
#include "libio/IoException.h"

namespace tamrix {
namespace sorvane {
namespace config {
namespace parser {

namespace {

const unsigned int MAX_HOUR = 23;
const unsigned int MAX_MINUTE = 59;

unsigned int smallNumber(const std::string& digits)
{
    try {
        // Parsing into uint8_t caps each field at 255, and the range error is rethrown as
        // ParseFailed. So "300:00" fails here, while "24:00" passes this step and fails the hour
        // check below.
        return base::strtoi<uint8_t>(digits, 10);
    } catch (const debug::OutOfRangeException& e) {
        throw io::ParseFailed(e.message(), __FILE__, __LINE__);
    }
}

} // namespace

void time_hour_minute::parse(io::InputStream& stream) const
{
    namespace is = io::input_shims;
    std::string hours;
    std::string minutes;
    stream >> is::commit(is::sequence_of(hours, "0-9", 1, io::UNBOUNDED)) >> is::commit(is::literal(":"))
           >> is::commit(is::sequence_of(minutes, "0-9", 1, io::UNBOUNDED));
    const unsigned int hour = smallNumber(hours);
    const unsigned int minute = smallNumber(minutes);
    if (hour > MAX_HOUR || minute > MAX_MINUTE)
        throw io::ParseFailed("time_hour_minute", __FILE__, __LINE__);
    m_target = base::TimeOfDay(hour, minute);
}

} // namespace parser
} // namespace config
} // namespace sorvane
} // namespace tamrix
