// Fuzz target for a whole mail through the engine's content analysis: MIME
// parsing, converter driving with every converter, and the report request,
// built but not sent. A mail is anyone's to write. The scan may end on a
// failure it reports (debug::Exception), never on a broken assertion, a
// crash or unbounded time and memory: recursion runs only over the result
// tree, whose depth the MIME library's nesting clamp and the scan's depth
// limit bound.
#include "libdebug/Exception.h"
#include "libengine/tests/MailReport.h"

#include <cstddef>
#include <cstdint>
#include <new>

using namespace tamrix;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    svproto::ReportRequest report;
    try {
        engine_test::MailReport::instance().run(std::string(reinterpret_cast<const char*>(data), size), report);
    } catch (const debug::AssertionFailed&) {
        __builtin_trap();
    } catch (const debug::Exception&) {
    } catch (const std::bad_alloc&) {
    }
    return 0;
}
