/*
 * Instantiates the library pool's query template once for each of the nine request and response
 * packet pairs. Packets.h declares the same nine as extern templates, so other files that call
 * query use these definitions instead of instantiating their own. A new question kind needs a
 * typedef pair and an extern line there, plus a matching line here. Without the extern line, each
 * caller instantiates query itself. With the extern line but nothing here, the build can fail to
 * link.
 */
#include "velocitor/Packets.h"

namespace tamrix {
namespace velocitor {

template void ClientPool::query(const sorvane::velocitor::LocalDomainRequestPacket&,
                                sorvane::velocitor::LocalDomainResponsePacket&);
template void ClientPool::query(const sorvane::velocitor::RecipientRequestPacket&,
                                sorvane::velocitor::RecipientResponsePacket&);
template void ClientPool::query(const sorvane::velocitor::BlacklistRequestPacket&,
                                sorvane::velocitor::BlacklistResponsePacket&);
template void ClientPool::query(const sorvane::velocitor::BatvPolicyRequestPacket&,
                                sorvane::velocitor::BatvPolicyResponsePacket&);
template void ClientPool::query(const sorvane::velocitor::TlsPolicyRequestPacket&,
                                sorvane::velocitor::TlsPolicyResponsePacket&);
template void ClientPool::query(const sorvane::velocitor::CertificateRequestPacket&,
                                sorvane::velocitor::CertificateResponsePacket&);
template void ClientPool::query(const sorvane::velocitor::FeatureRequestPacket&,
                                sorvane::velocitor::FeatureResponsePacket&);
template void ClientPool::query(const sorvane::velocitor::MailActionRequestPacket&,
                                sorvane::velocitor::MailActionResponsePacket&);
template void ClientPool::query(const sorvane::velocitor::IpBlockRequestPacket&,
                                sorvane::velocitor::IpBlockResponsePacket&);

} // namespace velocitor
} // namespace tamrix
