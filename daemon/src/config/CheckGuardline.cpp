/*
 * Checks Guardline reachability when the program is asked to check and quit. checkGuardline is the
 * entry point: checkGuardlineServer tests the configured servers first, then broadcast discovery,
 * and checkGuardlineVersion does one version exchange per address. Failures travel upward as
 * debug::Exception, so the first bad server or silent address ends the whole check. checkGuardline
 * turns that exception into a printed line and a false result.
 */
#include "config/Checks.h"

#include "config/Config.h"
#include "libbase/SharedPtr.h"
#include "libdebug/Exception.h"
#include "libguardline/Broadcast.h"
#include "libguardline/BroadcastConfig.h"
#include "libguardline/GuardlineClientPoolConfig.h"
#include "libguardline/GuardlineCommon.h"
#include "libguardline/PriorityPools.h"
#include "libio/OutputShims.h"
#include "libio/OutputStream.h"
#include "libio/posix/StandardStreams.h"
#include "libnet/IpAddress.h"
#include "libnet/SocketAddress.h"
#include "libnet/posix/DefaultDatagramSocketFactory.h"
#include "libnet/posix/DefaultResolver.h"
#include "libnet/posix/DefaultSocketFactory.h"

namespace tamrix {
namespace sorvane {
namespace config {

namespace {

// Receive passes per broadcast address: an address nobody answers costs
// about this many receive time-outs.
const int DISCOVERY_RECEIVE_PASSES = 10;

// The port of the address the discovery sender id is made from (on
// 127.0.0.1); nothing is bound to it.
const unsigned short DISCOVERY_SENDER_PORT = 1;

} // namespace

// Each address gets its own Broadcast inside an inner scope, so it is destroyed before the throw
// or the insert. With a one-second receive time-out, a silent address costs about ten seconds
// before the exception.
void discover(const guardline::GuardlineBroadcastConfig& broadcastSettings,
              std::map<net::SocketAddress, std::uint64_t>& found)
{
    guardline::BroadcastConfig discovery;
    // Only found-packets are accepted as answers to the ping.
    discovery.supportedPacketTypes = guardline::PacketTypes(guardline::PACKET_ID_FOUND);
    discovery.peerId =
        guardline::generateGuardlineClientId(net::SocketAddress(net::IpAddress::LOCALHOST, DISCOVERY_SENDER_PORT));
    for (const auto& priority : broadcastSettings.broadcastAddresses)
        for (const net::SocketAddress& address : priority.second) {
            discovery.broadcastAddress = address;
            guardline::Broadcast::Found answers;
            {
                guardline::Broadcast broadcast(net::DefaultDatagramSocketFactory::instance(), discovery);
                broadcast.ping();
                for (int pass = 0; pass < DISCOVERY_RECEIVE_PASSES; ++pass)
                    broadcast.process(broadcastSettings.dgramRecvTimeout, answers);
            }
            // Answers are judged per address. One silent address throws even when earlier
            // addresses answered, and what they answered never reaches the caller's result.
            if (answers.empty())
                throw debug::Exception("No peers discovered at " + address.toString() + ".", __FILE__, __LINE__);
            // An address already found keeps its first peer id.
            found.insert(answers.begin(), answers.end());
        }
}

void checkGuardlineVersion(const guardline::GuardlineClientPoolConfig& settings, const net::SocketAddress& address)
{
    // Catching every exception type means that even a non-library error from the exchange goes
    // through debug::rethrow with the address named.
    guardline::ClientPool pool(net::DefaultSocketFactory::instance(), settings, address);
    std::uint32_t version = 0;
    try {
        version = pool.version();
    } catch (...) {
        debug::rethrow("Failed to connect to " + address.toString());
    }
    // The pools leave out exactly the servers below the client's own
    // protocol id; a newer minor version is used, so it passes here too.
    if (version < guardline::toProtocolId(settings.protocolVersion))
        throw debug::Exception("Unsupported version " + guardline::toProtocolVersionString(version), __FILE__,
                               __LINE__);
}

void checkGuardlineServer(const guardline::GuardlineClientPoolConfig& settings)
{
    // Both lists being empty leaves nothing to test, so it counts as a failure rather than a
    // silent pass.
    if (settings.servers.empty() && settings.broadcast.broadcastAddresses.empty())
        throw debug::Exception("No server or broadcast address configured.", __FILE__, __LINE__);
    net::DefaultResolver resolver;
    // Configured servers are tested before any broadcast. The first one that fails throws, and the
    // rest, broadcast included, are never tried.
    for (const auto& priority : settings.servers)
        for (const net::HostPort& server : priority.second)
            checkGuardlineVersion(settings, net::SocketAddress(resolver.lookup(server.host()), server.port()));
    if (settings.broadcast.broadcastAddresses.empty())
        return;
    guardline::Broadcast::Found found;
    discover(settings.broadcast, found);
    // discover throws at any silent address, so found can only be empty here when every priority
    // in the broadcast map has an empty address list.
    if (found.empty())
        throw debug::Exception("No broadcast reply.", __FILE__, __LINE__);
    bool anyServer = false;
    for (const guardline::Broadcast::Found::value_type& peer : found)
        if (guardline::isServerTypeId(peer.second)) {
            anyServer = true;
            checkGuardlineVersion(settings, peer.first);
        }
    if (!anyServer)
        throw debug::Exception("No server discovered.", __FILE__, __LINE__);
}

bool checkGuardline(const Config& config)
{
    // A disabled Guardline counts as passed, since nothing was tested.
    if (!config.smtpin.guardlineEnabled) {
        io::g_stdout << "Guardline is disabled.\n" << io::output_shims::flush;
        return true;
    }
    try {
        checkGuardlineServer(config.smtpin.guardline);
        io::g_stdout << "OK\n" << io::output_shims::flush;
        return true;
    } catch (const debug::Exception& e) {
        // The failure is printed on standard output as this check's own line and is not raised, so
        // evaluate() sees it only through the false result.
        io::g_stdout << e.what() << "\n" << io::output_shims::flush;
        return false;
    }
}

} // namespace config
} // namespace sorvane
} // namespace tamrix
