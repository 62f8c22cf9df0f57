// The daemon's SNMP agent for the tests that ask it with net-snmp's tools:
// a management module (given the spam engine's version-control text and
// the daemon's id as arguments) and an SnmpModule with the community
// "t3st" on 127.0.0.1 at a free port, over "udp" or "tcp" (the first
// argument). Prints "port N" once it answers, then reads one command a
// line from standard input and drives real management records with it,
// answering "ok N" for the N-th command (or "failed N: ..." when it was
// refused):
//   service-in ADDR:PORT | service-out ADDR:PORT
//   open-in LOCAL PEER          an inbound connection, held until close-in
//   close-in                    closes every held connection
//   mail LOCAL RECIPIENTS BYTES a message of type Clean on the service
//   error LOCAL REASON VERB     an inbound error ("-" for no verb)
//   fridge MAILS RECIPIENTS BYTES
//   restart udp|tcp             a new generation's module, built with the
//                               current one as predecessor
//   quit
#include "libbase/MailType.h"
#include "libbase/SharedPtr.h"
#include "libbase/StringTools.h"
#include "libbase/UniquePtr.h"
#include "liblog/Log.h"
#include "libnet/IpAddress.h"
#include "libnet/SocketAddress.h"
#include "libsmtp/ProtocolVariant.h"
#include "mgmt/MgmtModule.h"
#include "mgmt/SmtpErrorReason.h"
#include "snmp/SnmpConfig.h"
#include "snmp/SnmpModule.h"

#include <cstdint>
#include <exception>
#include <iostream>
#include <netinet/in.h>
#include <sstream>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace tamrix {
namespace sorvane {
namespace snmp {

namespace {

// A port of 127.0.0.1 that was free for UDP and TCP a moment ago.
uint16_t freeLoopbackPort()
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        const bool bound = fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                           ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0;
        if (fd >= 0)
            ::close(fd);
        if (!bound)
            continue;
        const int stream = ::socket(AF_INET, SOCK_STREAM, 0);
        const bool free = stream >= 0 && ::bind(stream, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        if (stream >= 0)
            ::close(stream);
        if (free)
            return ntohs(address.sin_port);
    }
    return 0;
}

SnmpConfig configFor(const std::string& transport, uint16_t port)
{
    SnmpConfig config;
    config.listenAddress = net::SocketAddress(net::IpAddress::LOCALHOST, port);
    config.community = "t3st";
    config.useTcp = transport == "tcp";
    return config;
}

struct HeldConnection {
    base::SharedPtr<mgmt::SmtpConnectionRecord> record;
    base::SharedPtr<mgmt::SmtpServiceInRecord> service;
};

} // namespace

int runTestAgent(int argc, char** argv)
{
    if (argc != 4) {
        std::cerr << "usage: " << argv[0] << " udp|tcp ENGINE-VCS-TEXT DAEMON-VCSID\n";
        return 2;
    }
    const log::Log log;
    mgmt::MgmtModule management(argv[2], argv[3]);
    uint16_t port = 0;
    base::UniquePtr<SnmpModule> module;
    for (int attempt = 0; attempt < 10 && module.get() == nullptr; ++attempt) {
        port = freeLoopbackPort();
        try {
            module.reset(new SnmpModule(configFor(argv[1], port), log, management, nullptr));
        } catch (const std::exception&) {
            // Taken in between: another port.
        }
    }
    if (module.get() == nullptr)
        return 1;
    module->start();
    std::cout << "port " << port << std::endl;

    std::vector<base::SharedPtr<mgmt::SmtpServiceInRecord>> servicesIn;
    std::vector<base::SharedPtr<mgmt::SmtpServiceRecord>> servicesOut;
    std::vector<HeldConnection> connections;
    unsigned long commands = 0;
    for (std::string line; std::getline(std::cin, line);) {
        ++commands;
        std::istringstream words(line);
        std::string command;
        words >> command;
        try {
            if (command == "quit") {
                break;
            } else if (command == "service-in") {
                std::string address;
                words >> address;
                servicesIn.push_back(management.createServiceIn(net::SocketAddress(address)));
            } else if (command == "service-out") {
                std::string address;
                words >> address;
                servicesOut.push_back(management.createServiceOut(net::SocketAddress(address)));
            } else if (command == "open-in") {
                std::string local, peer;
                words >> local >> peer;
                const net::SocketAddress localAddress(local);
                const net::SocketAddress peerAddress(peer);
                HeldConnection held;
                held.service = management.getServiceIn(localAddress);
                held.record = management.createConnectionIn(
                    base::generateUniqueId(localAddress.hexCoded() + "-" + peerAddress.hexCoded()));
                {
                    const base::SharedPtr<mgmt::SmtpConnectionInfo> info = held.record->info();
                    info->peer = peerAddress;
                    info->flags.set(smtp::VARIANT_ESMTP);
                    info->state = 1;
                    info->helo = "client.test";
                    info->commands.increment(1);
                }
                held.service->info()->connections.increment(1);
                connections.push_back(held);
            } else if (command == "close-in") {
                for (const HeldConnection& held : connections)
                    held.service->info()->connections.decrement(1);
                connections.clear();
            } else if (command == "mail") {
                std::string local;
                uint64_t recipients = 0, bytes = 0;
                words >> local >> recipients >> bytes;
                const base::SharedPtr<mgmt::SmtpServiceInRecord> service =
                    management.getServiceIn(net::SocketAddress(local));
                {
                    const base::SharedPtr<mgmt::SmtpServiceInfo> info = service->smtpInfo();
                    info->mails.increment(1);
                    info->recipients.increment(recipients);
                    info->bytes.increment(bytes);
                }
                const base::SharedPtr<mgmt::MailTypeInfo> type =
                    service->mailType(base::MailType(base::mailtypes::MAJOR_CLEAN, base::mailtypes::MINOR_NORMAL));
                type->mails.increment(1);
                type->recipients.increment(recipients);
                type->bytes.increment(bytes);
            } else if (command == "error") {
                std::string local, verb;
                int reason = 0;
                words >> local >> reason >> verb;
                const base::SharedPtr<mgmt::SmtpServiceInRecord> service =
                    management.getServiceIn(net::SocketAddress(local));
                service->error(static_cast<mgmt::SmtpErrorReason>(reason), verb == "-" ? std::string() : verb)
                    ->count.increment(1);
                service->info()->errors.increment(1);
            } else if (command == "fridge") {
                uint64_t mails = 0, recipients = 0, bytes = 0;
                words >> mails >> recipients >> bytes;
                base::SharedPtr<mgmt::FridgeRecord> record = management.getFridge();
                if (record.empty())
                    record = management.createFridge();
                const base::SharedPtr<mgmt::Fridge> fridge = record->info();
                fridge->frozen.increment(mails);
                fridge->mails.increment(mails);
                fridge->recipients.increment(recipients);
                fridge->bytes.increment(bytes);
            } else if (command == "restart") {
                std::string transport;
                words >> transport;
                base::UniquePtr<SnmpModule> next(
                    new SnmpModule(configFor(transport, port), log, management, module.get()));
                module->shutdown();
                next->start();
                module->wait();
                module = std::move(next);
            } else {
                std::cout << "failed " << commands << ": unknown command" << std::endl;
                continue;
            }
            std::cout << "ok " << commands << std::endl;
        } catch (const std::exception& e) {
            std::cout << "failed " << commands << ": " << e.what() << std::endl;
        }
    }
    connections.clear();
    module->shutdown();
    module->wait();
    return 0;
}

} // namespace snmp
} // namespace sorvane
} // namespace tamrix

int main(int argc, char** argv)
{
    return tamrix::sorvane::snmp::runTestAgent(argc, argv);
}
