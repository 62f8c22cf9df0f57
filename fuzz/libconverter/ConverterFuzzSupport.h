// What the converter fuzz targets share: one equipment of converters (the
// built-in link extractors, default tuning variables, the C library's
// memory), a check that aborts, and the int variables of a result.
#pragma once

#include "libconverter/Converter.h"
#include "libconverter/ConverterResult.h"
#include "liblinks/LinkExtractorSet.h"
#include "liblinks/LinkStore.h"
#include "libsdkbase/DynamicVariables.h"
#include "libsdkbase/MemoryManager.h"

namespace tamrix {
namespace converter_fuzz {

inline void require(bool condition)
{
    if (!condition)
        __builtin_trap();
}

inline void equip(converter::Converter& converter)
{
    static const sdkbase::DynamicVariableContainer variables;
    static const links::LinkStore store;
    static const links::LinkExtractorSet extractors(store, variables);
    static sdkbase::MemoryManager manager;
    converter.init(extractors, variables, manager);
}

// The converter, equipped once: for a function-local static.
template <class C>
C& equipped(C& converter)
{
    equip(converter);
    return converter;
}

inline int intOf(const converter::ConverterResult& result, const sdkbase::QrlVariable<int>& variable)
{
    require(result.qrlVariables().has(variable));
    return result.qrlVariables().get(variable);
}

} // namespace converter_fuzz
} // namespace tamrix
