// A GetBulkRequest: one GetNext step over the first N variables (the
// non-repeaters), then up to M GetNext steps over the other R variables,
// each continuing from the ids the previous one returned, stopping early
// when every repeater has reached the end of the MIB view. N is limited to
// 0 to the number of variables and a negative M counts as 0. The response
// is further bounded by a byte budget for its encoded variables: bindings
// that would pass it are left off (RFC 3416 allows a shorter response), and
// M is capped at the repetitions that could fit. Any failure of a step
// answers genErr with index 0.
#pragma once

#include "libsnmp/requests/Request.h"

#include <cstddef>
#include <cstdint>

namespace tamrix {
namespace snmp {
namespace requests {

class GetBulkRequest : public Request {
public:
    // The fewest bytes one encoded binding takes (SEQUENCE, a two-arc id
    // and NULL), by which the repetitions are capped.
    static constexpr std::size_t MIN_VARIABLE_SIZE = 7;

    GetBulkRequest(object::Object& root, data::Pdu& pdu, std::size_t maxVariablesSize);
    ~GetBulkRequest() override;

protected:
    void execute(data::VariableList& variables) override;

private:
    void loadVariables(data::VariableList& variables);
    void processNonRepeaters(data::VariableList& variables);
    void processRepeaters(data::VariableList& variables);
    // One GetNext over list, replaced by the result.
    void step(data::VariableList& list);
    // Appends while the budget lasts; false once a binding did not fit.
    bool append(data::VariableList& variables, const data::VariableList& results);

    data::VariableList m_nonRepeaters;
    data::VariableList m_repeaters;
    int64_t m_nonRepeaterCount;
    int64_t m_maxRepetitions;
    std::size_t m_budget;
    std::size_t m_used;
    bool m_full;
};

} // namespace requests
} // namespace snmp
} // namespace tamrix
