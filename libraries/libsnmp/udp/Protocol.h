// The SNMP handler of one datagram: decodes the request (refusing other
// versions and communities before the PDU is read), has its message
// processor answer it and encodes the response. Whatever fails (bytes that
// do not decode, SNMPv3, a wrong community, the PDU processor, encoding, a
// response above the size bound) leaves the reply empty.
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

    // One message from the bytes (the rest ignored), checked by the
    // processor as it is read.
    void read(data::Message& message, const std::vector<uint8_t>& bytes) const;
    void write(const data::Message& message, std::vector<uint8_t>& bytes) const;

private:
    requests::MessageProcessor m_processor;
};

} // namespace udp
} // namespace snmp
} // namespace tamrix
