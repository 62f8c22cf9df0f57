/*
 * Maps a lower-cased content type to a fresh set of converters. Each converter is passed through
 * init with the factory's borrowed link extractor set, dynamic variables and memory manager before
 * it is returned as const. The factory owns one pixel budget, made in its constructor, and every
 * image converter it makes is bound to that same budget.
 */
#include "libconverter/ConverterFactory.h"

#include "libbase/StringTools.h"
#include "libconverter/BinaryConverter.h"
#include "libconverter/HtmlConverter.h"
#include "libconverter/ImageConverter.h"
#include "libconverter/PlainTextConverter.h"
#include "libsimcode/ImagePixelBudget.h"

namespace tamrix {
namespace converter {

ConverterFactory::ConverterFactory(const links::LinkExtractorSet& linkExtractorSet,
                                   const sdkbase::DynamicVariableContainer& dynamicVariables,
                                   sdkbase::MemoryManager& memoryManager, bool htmlConverterFlag,
                                   bool plainTextConverterFlag)
    : m_linkExtractorSet(linkExtractorSet),
      m_dynamicVariables(dynamicVariables),
      m_memoryManager(memoryManager),
      m_htmlConverterFlag(htmlConverterFlag),
      m_plainTextConverterFlag(plainTextConverterFlag),
      m_imagePixels(new simcode::ImagePixelBudget)
{
}

ConverterFactory::~ConverterFactory() = default;

ConverterFactory::Converters ConverterFactory::getConverters(const std::string& contentType) const
{
    // Lower-casing makes "Text/HTML" match "text/html", but the comparisons below compare whole
    // strings, so "text/html; charset=utf-8" falls through to the binary branch.
    const std::string type = base::lowercase(contentType);
    Converters converters;
    if (type.empty() || type == "message/rfc822" || type == "application/x-final")
        return converters;
    if (type == "text/html") {
        converters.insert(init(base::make_shared<HtmlConverter>(m_htmlConverterFlag)));
    } else if (type == "text/plain" || type == "multipart/") {
        converters.insert(init(base::make_shared<PlainTextConverter>(m_plainTextConverterFlag)));
    } else if (type == "image/gif" || type == "image/jpeg" || type == "image/jpg" || type == "image/png") {
        // Image types get two converters over the same bytes: the image converter, given the
        // shared pixel budget by reference, and a binary converter.
        converters.insert(init(base::make_shared<ImageConverter>(*m_imagePixels)));
        converters.insert(init(base::make_shared<BinaryConverter>()));
    } else {
        converters.insert(init(base::make_shared<BinaryConverter>()));
    }
    return converters;
}

// The converter is handed back as const only after init, and init is non-const, so callers cannot
// initialise it a second time.
base::SharedPtr<const Converter> ConverterFactory::init(const base::SharedPtr<Converter>& converter) const
{
    converter->init(m_linkExtractorSet, m_dynamicVariables, m_memoryManager);
    return converter;
}

} // namespace converter
} // namespace tamrix
