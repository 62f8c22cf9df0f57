// One client connection over a local socket pair, the test playing the
// server with exact bytes: what the client sends, how it checks the frame
// id, packet id and sequence number of each answer, its byte limits and its
// liveness test.
#include "libbase/Timeout.h"
#include "libnet/OperationTimedOut.h"
#include "libnet/Socket.h"
#include "libnet/posix/DefaultSocketFactory.h"
#include "libserialize/tests/Wire.h"
#include "libbase/UniquePtr.h"
#include "libvelocitor/Client.h"
#include "libvelocitor/OutOfSync.h"
#include "libvelocitor/Protocol.h"
#include "libvelocitor/ProtocolSetup.h"
#include "libvelocitor/UnexpectedId.h"
#include "libvelocitor/tests/TestPackets.h"

#include <gtest/gtest.h>

#include <string>

namespace tamrix {
namespace velocitor {
namespace test {
namespace {

using serialize::test::bytes;
using serialize::test::hex;

// The setup record framed under the setup packet id; the handshake sends and receives it like any
// other packet.
typedef Packet<ProtocolSetup, SETUP_PACKET_ID> SetupPacket;

// A client over one end of a socket pair; the other end plays the server.
class Connection {
public:
    // Both ends get ten-second timeouts, so a test waiting for bytes that never come ends with a
    // timeout instead of blocking.
    Connection()
    {
        std::pair<base::SharedPtr<net::Socket>, base::SharedPtr<net::Socket>> pair =
            net::DefaultSocketFactory::instance().socketpair();
        client.reset(new Client(pair.first));
        server = pair.second;
        client->setTimeout(base::Timeout(10.0));
        server->setConnectionTimeout(base::Timeout(10.0));
    }

    // What the client sent, count bytes exactly.
    std::string sent(std::size_t count)
    {
        std::string data(count, '\0');
        std::size_t got = 0;
        // Reads until count bytes have arrived or the stream ends; after a short read the string
        // keeps only what came, so a missing byte shows as a shorter hex string in the failed
        // expectation.
        while (got < count) {
            const std::size_t n = server->read(&data[got], count - got);
            if (n == 0)
                break;
            got += n;
        }
        data.resize(got);
        return hex(data);
    }

    void answer(const std::string& wire)
    {
        // The wire text becomes raw bytes, written in a loop because one write may take only part
        // of them; the flush hands them to the client at once.
        const std::string data = bytes(wire);
        std::size_t done = 0;
        while (done < data.size())
            done += server->write(data.data() + done, data.size() - done);
        server->flush();
    }

    // The setup exchange, leaving the counter at 2.
    void handshake()
    {
        // The setup goes out with sequence 0 and comes back with sequence 1; on the wire a small
        // sequence n is the byte 2n, here 00 and 02.
        client->send(SetupPacket());
        EXPECT_EQ(sent(10), "FC 02 00 CC 0A 01 CC 04 01 81");
        answer("FD 02 02 CC 0A 01 CC 04 01 81");
        SetupPacket setup;
        client->receive(setup);
        EXPECT_EQ(setup.version.toString(), "1.0");
        EXPECT_EQ(client->sequence(), 2u);
    }

    std::string query(const std::string& wire)
    {
        BlockRequest request;
        request.address = net::IpAddress("10.1.2.3");
        client->send(request);
        // After the send the counter is one past the request's sequence, so with the counter at 3
        // the request carried sequence 2, written as the byte 3 * 2 - 2 = 04.
        EXPECT_EQ(sent(13), "FC 4D 02 " + hex(std::string(1, static_cast<char>(client->sequence() * 2 - 2))) +
                                " CC 0E 00 C4 00 0A 01 02 03");
        answer(wire);
        BlockResponse response;
        // Velocitor's own UnexpectedId and OutOfSync are rethrown as plain exceptions with a
        // prefix, so the returned text tells them apart from serialize::UnexpectedId.
        const std::string failure = serialize::test::failureOf([&] {
            try {
                client->receive(response);
            } catch (const OutOfSync& e) {
                throw debug::Exception("OutOfSync: " + e.message(), __FILE__, __LINE__);
            } catch (const UnexpectedId& e) {
                throw debug::Exception("velocitor::UnexpectedId: " + e.message(), __FILE__, __LINE__);
            }
        });
        // failureOf yields "none" when receive threw nothing; only then is the decoded response
        // reported.
        return failure == "none" ? (response.blocked ? "blocked " : "free ") + response.reason : failure;
    }

    base::UniquePtr<Client> client;
    base::SharedPtr<net::Socket> server;
};

TEST(ClientTest, SequenceNumbersAdvanceByTwoPerExchange)
{
    Connection c;
    // Each query is one request and one answer: requests 2, 4 and 6 are answered with sequences 3,
    // 5 and 7, written 06, 0A and 0E.
    c.handshake();
    EXPECT_EQ(c.query("FD 4D 02 06 CC 0C 00 FF 01 C1 02 78"), "blocked x");
    EXPECT_EQ(c.client->sequence(), 4u);
    // An error frame that answers the request advances the counter as well.
    EXPECT_EQ(c.query("FB 0A 0A 01 C1 04 6E 6F"), "ErrorResponse: no");
    EXPECT_EQ(c.client->sequence(), 6u);
    EXPECT_EQ(c.query("FD 4D 02 0E CC 00"), "free ");
    EXPECT_EQ(c.client->sequence(), 8u);
}

TEST(ClientTest, AnswersThatEndTheConnection)
{
    // After the handshake the client expects sequence 3 and packet id 102 (0x66); the rows give a
    // wrong sequence in an error or response frame, the setup packet id, a fatal frame, a request
    // frame id, a sequence too large for 32 bits, and record members of the wrong type.
    const std::pair<const char*, const char*> rows[] = {
        {"FB 0E 0A 01 C1 04 6E 6F", "Exception: OutOfSync: Communication to %s out-of-sync: expected sequence 3, seen 7."},
        {"FD 02 06 CC 00", "Exception: velocitor::UnexpectedId: Unexpected id from %s: expected 0x66, seen 0x1."},
        {"FD 4D 02 0A CC 00", "Exception: OutOfSync: Communication to %s out-of-sync: expected sequence 3, seen 5."},
        {"FA 06 0A 01 C1 04 6E 6F", "FatalResponse: no"},
        {"FC 4D 02 06 CC 00", "UnexpectedId: Expected id 0xfd, seen 0xfc."},
        {"FD 4D FF FF FF FF FF 00", "SerializeError: More data announced than would fit in the provided integer type."},
        {"FD 4D 02 06 CC 04 00 C3 02", "UnexpectedId: Expected id 0xfe, seen 0xc3."},
        {"FD 4D 02 06 CC 06 01 C3 02", "UnexpectedId: Expected id 0xc1, seen 0xc3."},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.first);
        // Each row starts from its own handshake, so every row expects sequence 3.
        Connection fresh;
        fresh.handshake();
        std::string expected = row.second;
        // The peer address is only known once connected, so "%s" in the expected text is replaced
        // by it.
        const std::string::size_type at = expected.find("%s");
        if (at != std::string::npos)
            expected.replace(at, 2, fresh.client->peerAddress().toString());
        EXPECT_EQ(fresh.query(row.first), expected);
    }
}

TEST(ClientTest, AnErrorFrameInPlaceOfTheRecordLeavesTheCounterAtTheHeader)
{
    Connection c;
    c.handshake();
    // The header with sequence 3 is accepted and moves the counter to 3; the error frame in place
    // of the record does not move it again, unlike the whole-answer error frame of the first test.
    EXPECT_EQ(c.query("FD 4D 02 06 FB 06 0A 01 C1 04 6E 6F"), "ErrorResponse: no");
    EXPECT_EQ(c.client->sequence(), 3u);
}

TEST(ClientTest, ResponseRecordLimit)
{
    Connection c;
    c.handshake();
    // The limit covers the whole record: "CC 12 ... 64" is exactly 11 bytes and is read, while "CC
    // 14 ... 65" is 12 bytes and is refused.
    c.client->setMaxPacketSize(11);
    EXPECT_EQ(c.query("FD 4D 02 06 CC 14 00 FF 01 C1 0A 61 62 63 64 65"), "SizeLimitExceeded: Size limit exceeded: user-defined type");
    // The record that fits is tried on a connection of its own.
    Connection fresh;
    fresh.handshake();
    fresh.client->setMaxPacketSize(11);
    EXPECT_EQ(fresh.query("FD 4D 02 06 CC 12 00 FF 01 C1 08 61 62 63 64"), "blocked abcd");
}

TEST(ClientTest, Liveness)
{
    Connection c;
    EXPECT_TRUE(c.client->isAlive());
    // A byte that arrives while no request is outstanding makes the client count as dead.
    c.answer("FD");
    EXPECT_FALSE(c.client->isAlive());
    Connection closed;
    EXPECT_TRUE(closed.client->isAlive());
    // Drops the test's hold on the server end; isAlive then sees the connection closed.
    closed.server.reset();
    EXPECT_FALSE(closed.client->isAlive());
}

TEST(ClientTest, TimeOut)
{
    Connection c;
    c.handshake();
    // Nothing is answered, so receive gives up after 0.2 seconds and throws instead of blocking.
    c.client->setTimeout(base::Timeout(0.2));
    BlockRequest request;
    c.client->send(request);
    BlockResponse response;
    EXPECT_THROW(c.client->receive(response), net::OperationTimedOut);
}

} // namespace
} // namespace test
} // namespace velocitor
} // namespace tamrix
