// The nine velocitor questions as packets: each request and response record
// tied to its packet id, ready for the library pool's query, which is
// instantiated once for the nine pairs (in Packets.cpp). The records are
// plain values; whoever holds a packet owns it.
#pragma once

#include "libvelocitor/ClientPool.h"
#include "libvelocitor/Packet.h"
#include "velocitor/BatvPolicyRequest.h"
#include "velocitor/BatvPolicyResponse.h"
#include "velocitor/BlacklistRequest.h"
#include "velocitor/BlacklistResponse.h"
#include "velocitor/CertificateRequest.h"
#include "velocitor/CertificateResponse.h"
#include "velocitor/FeatureRequest.h"
#include "velocitor/FeatureResponse.h"
#include "velocitor/IpBlockRequest.h"
#include "velocitor/IpBlockResponse.h"
#include "velocitor/LocalDomainRequest.h"
#include "velocitor/LocalDomainResponse.h"
#include "velocitor/MailActionRequest.h"
#include "velocitor/MailActionResponse.h"
#include "velocitor/PacketId.h"
#include "velocitor/RecipientRequest.h"
#include "velocitor/RecipientResponse.h"
#include "velocitor/TlsPolicyRequest.h"
#include "velocitor/TlsPolicyResponse.h"

namespace tamrix {
namespace sorvane {
namespace velocitor {

// Each question kind is two packet types: a request record and a response record, each bound to
// the same id from queries, so a request and its answer share one number. Query code fills and
// reads the record's members directly on the packet, as LocalDomainQuery does with domain and
// local.
typedef tamrix::velocitor::Packet<LocalDomainRequest, queries::LOCAL_DOMAIN> LocalDomainRequestPacket;
// The response packet is a separate instantiation from the request even though the id is the same,
// because its record type differs.
typedef tamrix::velocitor::Packet<LocalDomainResponse, queries::LOCAL_DOMAIN> LocalDomainResponsePacket;
typedef tamrix::velocitor::Packet<RecipientRequest, queries::RECIPIENT> RecipientRequestPacket;
typedef tamrix::velocitor::Packet<RecipientResponse, queries::RECIPIENT> RecipientResponsePacket;
typedef tamrix::velocitor::Packet<BlacklistRequest, queries::BLACKLIST> BlacklistRequestPacket;
typedef tamrix::velocitor::Packet<BlacklistResponse, queries::BLACKLIST> BlacklistResponsePacket;
typedef tamrix::velocitor::Packet<BatvPolicyRequest, queries::BATV_POLICY> BatvPolicyRequestPacket;
typedef tamrix::velocitor::Packet<BatvPolicyResponse, queries::BATV_POLICY> BatvPolicyResponsePacket;
typedef tamrix::velocitor::Packet<TlsPolicyRequest, queries::TLS_POLICY> TlsPolicyRequestPacket;
typedef tamrix::velocitor::Packet<TlsPolicyResponse, queries::TLS_POLICY> TlsPolicyResponsePacket;
typedef tamrix::velocitor::Packet<CertificateRequest, queries::CERTIFICATE> CertificateRequestPacket;
typedef tamrix::velocitor::Packet<CertificateResponse, queries::CERTIFICATE> CertificateResponsePacket;
typedef tamrix::velocitor::Packet<FeatureRequest, queries::FEATURE> FeatureRequestPacket;
typedef tamrix::velocitor::Packet<FeatureResponse, queries::FEATURE> FeatureResponsePacket;
// The mail-action pair carries the nested MailType inside its request and a list of MailAction
// records in its response.
typedef tamrix::velocitor::Packet<MailActionRequest, queries::MAIL_ACTION> MailActionRequestPacket;
typedef tamrix::velocitor::Packet<MailActionResponse, queries::MAIL_ACTION> MailActionResponsePacket;
// The blocked-address pair uses id 102, not 9, so the ids of the nine kinds do not run from 1 to
// 9.
typedef tamrix::velocitor::Packet<IpBlockRequest, queries::IP_BLOCK> IpBlockRequestPacket;
typedef tamrix::velocitor::Packet<IpBlockResponse, queries::IP_BLOCK> IpBlockResponsePacket;

} // namespace velocitor
} // namespace sorvane

namespace velocitor {

// Declares the nine query instantiations extern, so a file that includes this header does not
// instantiate ClientPool::query itself for these pairs. The one definition of each comes from
// Packets.cpp. The types on each line must exactly match a typedef pair above and an instantiation
// there, or calls stop using those definitions.
extern template void ClientPool::query(const sorvane::velocitor::LocalDomainRequestPacket&,
                                       sorvane::velocitor::LocalDomainResponsePacket&);
extern template void ClientPool::query(const sorvane::velocitor::RecipientRequestPacket&,
                                       sorvane::velocitor::RecipientResponsePacket&);
extern template void ClientPool::query(const sorvane::velocitor::BlacklistRequestPacket&,
                                       sorvane::velocitor::BlacklistResponsePacket&);
extern template void ClientPool::query(const sorvane::velocitor::BatvPolicyRequestPacket&,
                                       sorvane::velocitor::BatvPolicyResponsePacket&);
extern template void ClientPool::query(const sorvane::velocitor::TlsPolicyRequestPacket&,
                                       sorvane::velocitor::TlsPolicyResponsePacket&);
extern template void ClientPool::query(const sorvane::velocitor::CertificateRequestPacket&,
                                       sorvane::velocitor::CertificateResponsePacket&);
extern template void ClientPool::query(const sorvane::velocitor::FeatureRequestPacket&,
                                       sorvane::velocitor::FeatureResponsePacket&);
extern template void ClientPool::query(const sorvane::velocitor::MailActionRequestPacket&,
                                       sorvane::velocitor::MailActionResponsePacket&);
// Adding a question kind means adding its pair of typedefs, an id in PacketId.h, an extern line
// here and an instantiation in Packets.cpp.
extern template void ClientPool::query(const sorvane::velocitor::IpBlockRequestPacket&,
                                       sorvane::velocitor::IpBlockResponsePacket&);

} // namespace velocitor
} // namespace tamrix
