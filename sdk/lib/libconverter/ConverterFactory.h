// Chooses, from a content buffer's content type, the converters that run
// over it, and makes them new for every buffer, equipped with what the scan
// lends (link extractor set, tuning variables, memory manager, none of them
// owned; all must outlive the factory). The type is lower-cased and then
// compared whole: a parameter or an unnamed subtype makes a type "anything
// else", which is converted as binary data. Nothing is converted for an
// empty type, for an encapsulated mail (its part below it is converted) or
// for the plain-text converter's final buffers. One factory serves one
// scan, on its thread: the image converters it makes share the pixel
// budget of that one mail. Only memory can fail. getConverters is virtual
// so that a test can put a converter of its own (one that fails, say)
// beside the real ones.
#pragma once

#include "libbase/SharedPtr.h"
#include "libbase/UniquePtr.h"
#include "libbase/Virtual.h"

#include <set>
#include <string>

namespace tamrix {
namespace links {
class LinkExtractorSet;
} // namespace links
namespace sdkbase {
class DynamicVariableContainer;
class MemoryManager;
} // namespace sdkbase
namespace simcode {
class ImagePixelBudget;
} // namespace simcode

namespace converter {

class Converter;

class ConverterFactory : public base::Virtual {
public:
    // Ordered by the objects' identity: the order in which one buffer's
    // converters run is not fixed, and nothing may depend on it.
    using Converters = std::set<base::SharedPtr<const Converter>>;

    ConverterFactory(const links::LinkExtractorSet& linkExtractorSet,
                     const sdkbase::DynamicVariableContainer& dynamicVariables,
                     sdkbase::MemoryManager& memoryManager, bool htmlConverterFlag, bool plainTextConverterFlag);
    ~ConverterFactory() override;

    // New, initialised converters; the caller shares them.
    virtual Converters getConverters(const std::string& contentType) const;
    base::SharedPtr<const Converter> init(const base::SharedPtr<Converter>& converter) const;

private:
    const links::LinkExtractorSet& m_linkExtractorSet;
    const sdkbase::DynamicVariableContainer& m_dynamicVariables;
    sdkbase::MemoryManager& m_memoryManager;
    const bool m_htmlConverterFlag;
    const bool m_plainTextConverterFlag;
    const base::UniquePtr<simcode::ImagePixelBudget> m_imagePixels;
};

} // namespace converter
} // namespace tamrix
