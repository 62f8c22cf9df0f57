// What a scan lends its converters, for the converter tests: tuning
// variables, the link extractor set of an empty link store and a memory
// manager; and one conversion of a text into a fresh result.
#pragma once

#include "ConverterTestSupport.h"

#include "libconverter/Converter.h"
#include "libconverter/ConverterResult.h"
#include "libconverter/MemoryIoBuffer.h"
#include "liblinks/LinkExtractorSet.h"
#include "liblinks/LinkStore.h"
#include "libsdkbase/DynamicVariables.h"

#include <string>
#include <utility>
#include <vector>

namespace tamrix {
namespace converter_test {

class ConverterKit {
public:
    // Members are initialized in declaration order, so the copied variables and the empty store
    // exist before extractors uses them; "this->" picks the member over the parameter of the same
    // name.
    explicit ConverterKit(const sdkbase::DynamicVariableContainer& variables = sdkbase::DynamicVariableContainer())
        : variables(variables), extractors(store, this->variables)
    {
    }

    // A converter must be equipped before convert, and this binds it to the kit's own extractors,
    // variables and manager.
    void equip(converter::Converter& converter) { converter.init(extractors, variables, manager); }

    base::UniquePtr<converter::ConverterResult> convert(const converter::Converter& converter,
                                                        const std::string& text)
    {
        converter::MemoryIoBuffer input(manager);
        // assign finishes the input buffer, so the converter can read it but not change it.
        input.assign(text.data(), text.size());
        base::UniquePtr<converter::ConverterResult> result(new converter::ConverterResult(converter.type()));
        converter.convert(input, *result);
        return result;
    }

    const sdkbase::DynamicVariableContainer variables;
    const links::LinkStore store;
    const links::LinkExtractorSet extractors;
    // The counting manager lets tests check which allocations a conversion made.
    CountingManager manager;
};

// A count of zero or less gives an empty string.
inline std::string repeated(const std::string& text, int times)
{
    std::string out;
    for (int i = 0; i < times; ++i)
        out += text;
    return out;
}

inline std::string bufferText(const converter::IoBuffer& buffer)
{
    // The buffer must hold its bytes in memory, because this reads buffer() directly.
    return std::string(reinterpret_cast<const char*>(buffer.buffer()), buffer.bufferSize());
}

inline int intVariable(const converter::ConverterResult& result, const sdkbase::QrlVariable<int>& variable)
{
    // A missing variable gives -1, so tests can tell it apart from a stored 0.
    return result.qrlVariables().has(variable) ? result.qrlVariables().get(variable) : -1;
}

inline std::vector<std::pair<std::uint32_t, std::string>> linksOf(const converter::ConverterResult& result)
{
    std::vector<std::pair<std::uint32_t, std::string>> list;
    // Each link is listed as its type and text, in the order of result.links().
    for (const svproto::Uri& link : result.links())
        list.emplace_back(link.type, link.text);
    return list;
}

} // namespace converter_test
} // namespace tamrix
