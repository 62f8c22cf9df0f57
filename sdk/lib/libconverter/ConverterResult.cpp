/*
 * Collects one run's findings. Simcodes and links go into sets, so a repeated one is not stored
 * twice; buffers go into a list in the order they are added; QRL variables go into a container
 * keyed by variable. The entity is held only as a pointer.
 */
#include "libconverter/ConverterResult.h"

#include "libconverter/IoBuffer.h"
#include "libdebug/Assert.h"

namespace tamrix {
namespace converter {

ConverterResult::ConverterResult(ConverterType kind) : m_converterType(kind), m_entity(nullptr) {}

ConverterResult::~ConverterResult() = default;

const mime::Entity& ConverterResult::entity() const
{
    // Reading the entity before setEntity is an assertion failure.
    TAMRIX_ASSERT(m_entity != 0);
    return *m_entity;
}

void ConverterResult::setEntity(const mime::Entity& entity)
{
    // Only the address is kept, so the entity must outlive this result.
    m_entity = &entity;
}

void ConverterResult::setMimeId(const std::string& mimeId)
{
    m_mimeId = mimeId;
}

void ConverterResult::addIoBuffer(const base::SharedPtr<IoBuffer>& buffer)
{
    m_ioBuffers.push_back(buffer);
}

void ConverterResult::addLink(const svproto::Uri& link)
{
    // A link the set already holds is not added again.
    m_links.insert(link);
}

void ConverterResult::addSimcode(const sdkbase::Fingerprint& code)
{
    m_simcodes.insert(code);
}

void ConverterResult::setQrlVariable(const sdkbase::QrlVariable<int>& variable, int value)
{
    m_qrlVariables.set(variable, value);
}

void ConverterResult::setQrlVariable(const sdkbase::QrlVariable<std::string>& variable, const std::string& value)
{
    m_qrlVariables.set(variable, value);
}

void ConverterResult::setQrlVariable(const sdkbase::QrlVariable<sdkbase::QrlStringList>& variable,
                                     const sdkbase::QrlStringList& value)
{
    m_qrlVariables.set(variable, value);
}

} // namespace converter
} // namespace tamrix
