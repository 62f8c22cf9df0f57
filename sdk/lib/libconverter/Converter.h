// A converter turns one content buffer into findings in the converter
// result made for its run: similarity codes, links, QRL variables and, for
// some kinds, new content buffers that are converted in turn. It never
// changes its input. Before use it is equipped once (init) with what a scan
// lends it: the link extractor set of the current downloaded data, the
// tuning variables and the scan's memory manager, none of them owned. A
// second init, or a reference used before init, is an assertion failure. A
// failure convert cannot handle is thrown; the engine then drops that
// result and goes on.
#pragma once

#include "libbase/Virtual.h"
#include "libconverter/ConverterType.h"

namespace tamrix {
namespace links {
class LinkExtractorSet;
} // namespace links
namespace sdkbase {
class DynamicVariableContainer;
class MemoryManager;
} // namespace sdkbase

namespace converter {

class ConverterResult;
class IoBuffer;

class Converter : public base::Virtual {
public:
    explicit Converter(ConverterType kind);
    ~Converter() override;

    ConverterType type() const { return m_kind; }

    virtual void convert(const IoBuffer& input, ConverterResult& result) const = 0;

    void init(const links::LinkExtractorSet& linkExtractorSet,
              const sdkbase::DynamicVariableContainer& dynamicVariables, sdkbase::MemoryManager& memoryManager);
    const links::LinkExtractorSet& linkExtractorSet() const;
    const sdkbase::DynamicVariableContainer& dynamicVariables() const;
    sdkbase::MemoryManager& memoryManager() const;

private:
    const ConverterType m_kind;
    const links::LinkExtractorSet* m_linkExtractorSet;
    const sdkbase::DynamicVariableContainer* m_dynamicVariables;
    sdkbase::MemoryManager* m_memoryManager;
};

} // namespace converter
} // namespace tamrix
