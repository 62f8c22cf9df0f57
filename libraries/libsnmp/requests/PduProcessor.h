// Answers one received PDU in place against the root object: Get, GetNext,
// Set and GetBulk through their request classes. Any other PDU (Response,
// InformRequest, SNMPv2-Trap, Report) is no request and is refused with
// debug::Exception "SNMP PDU is not a request", so that the transport drops
// it: answering it would let one forged PDU set two agents answering each
// other without end. The response is bounded by a byte budget for its
// encoded variable bindings: GetBulk leaves off what would pass it, a Set
// whose bindings pass it is refused before anything is prepared, and any
// other response that passes it becomes tooBig with index 0 and no
// variables. A type outside the eight PDU types is the assertion failure
// "invalid SNMP PDU type". Stateless besides the root: one processor serves
// any number of threads.
#pragma once

#include "libsnmp/data/Message.h"

#include <cstddef>
#include <cstdint>

namespace tamrix {
namespace snmp {
namespace object {
class Object;
}

namespace requests {

class PduProcessor {
public:
    static constexpr std::size_t UNLIMITED = SIZE_MAX;

    explicit PduProcessor(object::Object& root);

    void process(data::Pdu& pdu, std::size_t maxVariablesSize = UNLIMITED) const;

    // The bytes of the encoded bindings of a variable list.
    static std::size_t variablesSize(const data::VariableList& variables);

private:
    object::Object& m_root;
};

} // namespace requests
} // namespace snmp
} // namespace tamrix
