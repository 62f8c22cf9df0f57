/*
 * Holds the three borrowed references a converter needs as raw pointers that start null. init
 * fills them once, and each accessor asserts that it was filled, so a converter must be
 * initialised, as the factory does, before convert reaches any of them.
 */
#include "libconverter/Converter.h"

#include "libdebug/Assert.h"

namespace tamrix {
namespace converter {

Converter::Converter(ConverterType kind)
    : m_kind(kind), m_linkExtractorSet(nullptr), m_dynamicVariables(nullptr), m_memoryManager(nullptr)
{
}

Converter::~Converter() = default;

void Converter::init(const links::LinkExtractorSet& linkExtractorSet,
                     const sdkbase::DynamicVariableContainer& dynamicVariables, sdkbase::MemoryManager& memoryManager)
{
    // A second init trips this assertion even when it is given the same arguments.
    TAMRIX_ASSERT(m_linkExtractorSet == 0 && m_dynamicVariables == 0 && m_memoryManager == 0);
    m_linkExtractorSet = &linkExtractorSet;
    m_dynamicVariables = &dynamicVariables;
    m_memoryManager = &memoryManager;
}

const links::LinkExtractorSet& Converter::linkExtractorSet() const
{
    TAMRIX_ASSERT(m_linkExtractorSet != 0);
    return *m_linkExtractorSet;
}

const sdkbase::DynamicVariableContainer& Converter::dynamicVariables() const
{
    TAMRIX_ASSERT(m_dynamicVariables != 0);
    return *m_dynamicVariables;
}

sdkbase::MemoryManager& Converter::memoryManager() const
{
    TAMRIX_ASSERT(m_memoryManager != 0);
    return *m_memoryManager;
}

} // namespace converter
} // namespace tamrix
