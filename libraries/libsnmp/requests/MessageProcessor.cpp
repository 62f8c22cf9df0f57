#include "libsnmp/requests/MessageProcessor.h"

#include "libdebug/Exception.h"
#include "libsnmp/requests/Version1Response.h"

#include <vector>

namespace tamrix {
namespace snmp {
namespace requests {

namespace {

// What the enclosing lengths (message, PDU, binding list) may grow by when
// the bindings are added: up to three more length octets each.
constexpr std::size_t LENGTH_GROWTH = 9;

} // namespace

MessageProcessor::MessageProcessor(object::Object& root, const std::string& community, std::size_t maxMessageSize)
    : m_processor(root), m_community(community), m_maxMessageSize(maxMessageSize)
{
}

MessageProcessor::~MessageProcessor() = default;

void MessageProcessor::checkVersion(data::Version version) const
{
    if (version != data::VERSION_1 && version != data::VERSION_2C)
        throw debug::Exception("unsupported SNMP protocol version", __FILE__, __LINE__);
}

void MessageProcessor::checkCommunity(const std::string& community) const
{
    if (community != m_community)
        throw debug::Exception("authentication failed", __FILE__, __LINE__);
}

void MessageProcessor::process(const data::Message& request, data::Message& response, const net::SocketAddress&) const
{
    checkVersion(request.version);
    checkCommunity(request.community);
    if (request.version == data::VERSION_1 && request.data.pdu.type == data::PDU_GET_BULK)
        throw debug::Exception("GetBulk in an SNMPv1 message", __FILE__, __LINE__);
    response = request;

    // The message without bindings tells what is left for them.
    data::VariableList variables;
    variables.swap(response.data.pdu.variables);
    std::vector<unsigned char> shell;
    data::encode(response, shell);
    variables.swap(response.data.pdu.variables);
    const std::size_t overhead = shell.size() + LENGTH_GROWTH;
    const std::size_t budget = m_maxMessageSize > overhead ? m_maxMessageSize - overhead : 0;

    m_processor.process(response.data.pdu, budget);
    if (request.version == data::VERSION_1) {
        skipCounter64(request.data.pdu.type, response.data.pdu, budget);
        toVersion1Response(response.data.pdu, request.data.pdu.variables);
    }
}

// SNMPv1 cannot carry a Counter64 (RFC 3584 4.2.2.1): a get-next walks on
// past such objects to the next one it can carry, and a get of one answers
// noSuchName (toVersion1Response takes it for an exception value). Each
// step moves strictly forward, so the walk ends at the latest with the MIB.
void MessageProcessor::skipCounter64(data::PduType requested, data::Pdu& pdu, std::size_t budget) const
{
    if (requested != data::PDU_GET_NEXT || pdu.errorStatus != data::ERROR_NO_ERROR)
        return;
    for (data::Variable& binding : pdu.variables) {
        while (binding.second.type() == data::VALUE_COUNTER64) {
            data::Pdu next;
            next.type = data::PDU_GET_NEXT;
            next.variables.push_back(data::Variable(binding.first, data::Value()));
            m_processor.process(next, budget);
            if (next.errorStatus != data::ERROR_NO_ERROR || next.variables.size() != 1) {
                pdu.errorStatus = next.errorStatus;
                return;
            }
            binding = next.variables.front();
        }
    }
}

void MessageProcessor::answer(const std::vector<unsigned char>& request, std::vector<unsigned char>& response,
                              const net::SocketAddress& peer) const
{
    data::Message requestMessage;
    data::decode(request, requestMessage, this);
    data::Message responseMessage;
    process(requestMessage, responseMessage, peer);
    encode(responseMessage, response);
}

void MessageProcessor::encode(const data::Message& response, std::vector<unsigned char>& bytes) const
{
    data::encode(response, bytes);
    if (bytes.size() > m_maxMessageSize)
        throw debug::Exception("SNMP response too long", __FILE__, __LINE__);
}

} // namespace requests
} // namespace snmp
} // namespace tamrix
