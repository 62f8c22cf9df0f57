/*
 * Registers an operand's three members, with no class code and no limits given, so each member
 * keeps its default.
 */
#include "libsvproto/QrlParameter.h"

namespace tamrix {
namespace svproto {

QrlParameter::QrlParameter() = default;

QrlParameter::~QrlParameter() = default;

void QrlParameter::enregisterAll()
{
    enregister(1101, type);
    enregister(1102, variable);
    enregister(1103, value);
}

} // namespace svproto
} // namespace tamrix
