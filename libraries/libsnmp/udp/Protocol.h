// The SNMP handler of one datagram: decodes the request (refusing other
// versions and communities before the PDU is read), has its message
// processor answer it and encodes the response. The datagram must hold
// exactly one message: its outer length must match the datagram's size.
// Whatever fails (bytes that do not decode or do not fill the datagram
// exactly, SNMPv3, a wrong community, a PDU that is not a request, the PDU
// processor, encoding, a response above the size bound) leaves the reply
// empty, and an empty reply is never sent.
#pragma once

#include "libsnmp/data/Message.h"
#include "libsnmp/requests/MessageProcessor.h"
#include "libsnmp/udp/DatagramProtocol.h"

#include <cstddef>
#include <string>

namespace tamrix {
namespace snmp {
namespace object {
class Object;
}

namespace udp {

class Protocol : public DatagramProtocol {
public:
    Protocol(object::Object& root, const std::string& community,
             std::size_t maxMessageSize = requests::MessageProcessor::DEFAULT_MAX_MESSAGE_SIZE);
    ~Protocol() override;

    void process(const std::vector<uint8_t>& inBuffer, std::vector<uint8_t>& outBuffer,
                 const net::SocketAddress& peer) override;

    // The one message the bytes hold, checked by the processor as it is
    // read; io::ParseFailed "SNMP message length does not match the
    // datagram" when its outer length does not cover the bytes exactly.
    void read(data::Message& message, const std::vector<uint8_t>& bytes) const;
    void write(const data::Message& message, std::vector<uint8_t>& bytes) const;

private:
    static void checkFraming(const std::vector<uint8_t>& bytes);

    requests::MessageProcessor m_processor;
};

} // namespace udp
} // namespace snmp
} // namespace tamrix
