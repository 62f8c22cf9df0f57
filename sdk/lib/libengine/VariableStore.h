// The tuning variables that the classification database hands out with its
// update answers: named integer and string values that override the
// defaults of the engine's DYNAMIC_* variables, with their revision (0:
// nothing downloaded). Update answers of a greater revision replace both
// maps. Any name is kept and saved; refresh decides which take effect: a
// name of the matching catalogue, exactly, in the map of its type.
// Saved to and restored from the engine's cache file: the revision as a
// protocol unsigned 32-bit value, then the two maps in the protocol's map
// encoding (at most 10000 entries, names of at most 64 bytes, string values
// of at most 4096); reading fails with io::ParseFailed ("Wrong size header
// for this type", "Too many elements", "Premature EOF") or
// svproto::OverflowException ("Size limit exceeded"). No locking: the
// updater and the dynamic-data holder serialise access.
#pragma once

#include "libsdkbase/Store.h"

#include <cstdint>
#include <map>
#include <string>

namespace tamrix {
namespace sdkbase {
class DynamicVariableContainer;
} // namespace sdkbase

namespace engine {

class VariableStore : public sdkbase::Store {
public:
    using IntVariables = std::map<std::string, std::uint32_t>;
    using StringVariables = std::map<std::string, std::string>;

    VariableStore();
    ~VariableStore() override;

    // sdkbase::Store
    void load(io::InputStream& stream) override;
    void store(io::OutputStream& stream) const override;
    bool update(const svproto::UpdateResponse& response) override;
    std::uint32_t revision() const override { return m_revision; }
    // No variable, whatever the revision.
    bool empty() const override { return m_intVariables.empty() && m_stringVariables.empty(); }
    void clear() override;

    std::size_t size() const { return m_intVariables.size() + m_stringVariables.size(); }
    const IntVariables& intVariables() const { return m_intVariables; }
    const StringVariables& stringVariables() const { return m_stringVariables; }

    // Empties the container, sets its revision and the known variables; an
    // integer keeps its 32 bits as a signed value.
    void refresh(sdkbase::DynamicVariableContainer& container) const;

private:
    std::uint32_t m_revision;
    IntVariables m_intVariables;
    StringVariables m_stringVariables;
};

} // namespace engine
} // namespace tamrix
