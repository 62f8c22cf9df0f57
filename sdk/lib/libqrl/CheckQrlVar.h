// The presence test of the variable conditions: a rule tests a variable only
// when the mail has a value for it; a catalogue default is never consulted.
#pragma once

#include "libbase/UndefinedVariable.h"
#include "libconverter/ConverterResult.h"

namespace tamrix {
namespace qrl {

class Condition;

// Throws base::UndefinedVariable ("Undefined variable: " and the variable's
// name) when the container holds no value for the variable.
template <class T>
void checkQrlVar(const converter::ConverterResult::QrlVariables& container,
                 const sdkbase::QrlVariable<T>& variable, const Condition&)
{
    if (!container.has(variable))
        throw base::UndefinedVariable(variable.info.name, __FILE__, __LINE__);
}

// The container of the mail-level variables: the root's.
inline const converter::ConverterResult::QrlVariables& rootVariables(const converter::ResultTree& tree)
{
    return tree.root().value()->qrlVariables();
}

} // namespace qrl
} // namespace tamrix
