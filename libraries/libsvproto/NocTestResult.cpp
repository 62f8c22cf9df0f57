/*
 * Registers a test result's members by tag. It has no class code because it is a record inside a
 * noc request; the limits passed here replace each member's default.
 */
#include "libsvproto/NocTestResult.h"

namespace tamrix {
namespace svproto {

NocTestResult::NocTestResult() = default;

NocTestResult::~NocTestResult() = default;

void NocTestResult::enregisterAll()
{
    enregister(702, name, 8192);
    enregister(703, text, 8192);
    enregister(704, number);
    enregister(705, value);
    enregister(706, texts, 1024);
    enregister(707, numbers, 1024);
}

} // namespace svproto
} // namespace tamrix
