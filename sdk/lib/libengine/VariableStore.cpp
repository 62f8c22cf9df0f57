/*
 * Implements the variable store's persistence, update and hand-over. load and store handle the
 * revision, the integer map and the string map, in that order. update replaces both maps from a
 * newer answer. refresh copies the names the catalogues know into a DynamicVariableContainer.
 */
#include "libengine/VariableStore.h"

#include "libsdkbase/DynamicVariables.h"
#include "libsvproto/Serializable.h"
#include "libsvproto/UpdateResponse.h"

namespace tamrix {
namespace engine {

VariableStore::VariableStore() : m_revision(0) {}

VariableStore::~VariableStore() = default;

void VariableStore::load(io::InputStream& stream)
{
    // The fields must be read in exactly the order store() writes them, or every later field is
    // misread.
    svproto::Serializable::deserialize(m_revision, stream, 0);
    svproto::Serializable::deserialize(m_intVariables, stream, 0);
    svproto::Serializable::deserialize(m_stringVariables, stream, 0);
}

void VariableStore::store(io::OutputStream& stream) const
{
    svproto::Serializable::serialize(m_revision, stream);
    svproto::Serializable::serialize(m_intVariables, stream);
    svproto::Serializable::serialize(m_stringVariables, stream);
}

bool VariableStore::update(const svproto::UpdateResponse& response)
{
    // An answer of equal or lower revision changes nothing; for example, revision 5 against a
    // stored 5 is ignored.
    if (response.variableRevision <= m_revision)
        return false;
    // The copies are built first and then swapped in, so a failure while copying leaves both maps
    // and the revision untouched.
    IntVariables ints(response.integerVariables);
    StringVariables strings(response.stringVariables);
    m_intVariables.swap(ints);
    m_stringVariables.swap(strings);
    m_revision = response.variableRevision;
    return true;
}

void VariableStore::clear()
{
    m_revision = 0;
    m_intVariables.clear();
    m_stringVariables.clear();
}

void VariableStore::refresh(sdkbase::DynamicVariableContainer& container) const
{
    container = sdkbase::DynamicVariableContainer(m_revision);
    for (const IntVariables::value_type& entry : m_intVariables) {
        const auto known = sdkbase::DYNAMIC_INT_VARIABLES.find(entry.first);
        if (known != sdkbase::DYNAMIC_INT_VARIABLES.end())
            container.set(*known->second, static_cast<int>(static_cast<std::int32_t>(entry.second)));
    }
    for (const StringVariables::value_type& entry : m_stringVariables) {
        const auto known = sdkbase::DYNAMIC_STRING_VARIABLES.find(entry.first);
        if (known != sdkbase::DYNAMIC_STRING_VARIABLES.end())
            container.set(*known->second, entry.second);
    }
}

} // namespace engine
} // namespace tamrix
