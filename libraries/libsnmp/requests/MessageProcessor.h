// The step between the transports and the request handling: answers a
// decoded request message of version 1 or 2c whose community equals the
// configured one byte for byte, by copying it into the response and
// answering the copy's PDU from the root object. A version-1 request is
// answered in SNMPv1's terms (Version1Response); a GetBulk, which SNMPv1
// lacks, is refused in a version-1 message. The response message is
// bounded by a maximum size (the variable bindings get what the rest of
// the message leaves). As a message filter it refuses, while a message is
// still being read, every version but 1 and 2c and every other community,
// so that refused messages are not decoded further. answer() does the whole
// round for a transport: request bytes in, response bytes out. Refusals throw
// debug::Exception "unsupported SNMP protocol version", "authentication
// failed" (the refused community is not repeated) or "GetBulk in an SNMPv1
// message", an encoded response above the maximum size "SNMP response too
// long"; failures of decoding and of the PDU processor (which refuses every
// PDU that is not a request) pass through. Stateless: one processor serves
// any number of threads.
#pragma once

#include "libsnmp/data/Message.h"
#include "libsnmp/requests/PduProcessor.h"

#include <cstddef>
#include <string>
#include <vector>

namespace tamrix {
namespace net {
class SocketAddress;
}

namespace snmp {
namespace requests {

class MessageProcessor : public data::MessageFilter {
public:
    // The largest payload of a UDP datagram over IPv4.
    static constexpr std::size_t DEFAULT_MAX_MESSAGE_SIZE = 65507;

    // The root must outlive the processor.
    MessageProcessor(object::Object& root, const std::string& community,
                     std::size_t maxMessageSize = DEFAULT_MAX_MESSAGE_SIZE);
    ~MessageProcessor() override;

    // The peer is not used.
    void process(const data::Message& request, data::Message& response, const net::SocketAddress& peer) const;

    // Decodes one request message from the bytes (the rest ignored),
    // filtered by this processor, answers it and encodes the response.
    void answer(const std::vector<unsigned char>& request, std::vector<unsigned char>& response,
                const net::SocketAddress& peer) const;
    // Encodes a response message, refusing one above the maximum size.
    void encode(const data::Message& response, std::vector<unsigned char>& bytes) const;

    void checkVersion(data::Version version) const override;
    void checkCommunity(const std::string& community) const override;

private:
    void skipCounter64(data::PduType requested, data::Pdu& pdu, std::size_t budget) const;

    PduProcessor m_processor;
    std::string m_community;
    std::size_t m_maxMessageSize;
};

} // namespace requests
} // namespace snmp
} // namespace tamrix
