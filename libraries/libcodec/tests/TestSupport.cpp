/*
 * streamed pushes input through a Codec in random pieces and random output rooms, and collects
 * what the codec writes until a final call reports done with no input left; randomBytes and toHex
 * make test data and printable results.
 */
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <sys/wait.h>
#include <vector>

namespace testsupport {

std::string streamed(tamrix::codec::Codec& codec, const std::string& input, std::mt19937& rng,
                     std::size_t maxPiece, std::size_t maxRoom)
{
    std::string pending;
    std::string output;
    std::size_t position = 0;
    const std::size_t minRoom = codec.minOutputSize();
    for (;;) {
        // maxPiece must be at least 1; empty input gives a 0-byte piece and a final first round.
        const std::size_t piece = std::min(input.size() - position, 1 + rng() % maxPiece);
        pending.append(input, position, piece);
        position += piece;
        const bool final = position == input.size();
        for (int rounds = 0;; ++rounds) {
            // Ends a codec that never finishes instead of looping forever.
            if (rounds > 1000000)
                throw std::runtime_error("codec makes no progress");
            // With minRoom 2 and maxRoom 10 this is 2 + rng() % 9, so 2..10 bytes; a maxRoom under
            // minRoom gives exactly minRoom.
            const std::size_t room = minRoom + rng() % (std::max(maxRoom, minRoom) - minRoom + 1);
            std::vector<char> buffer(room);
            const void* in = pending.data();
            std::size_t inLength = pending.size();
            void* out = buffer.data();
            std::size_t outLength = room;
            const bool done = codec.consume(&in, &inLength, &out, &outLength, final);
            const std::size_t produced = room - outLength;
            const std::size_t consumed = pending.size() - inLength;
            // Each cursor must move by exactly the length the codec reports.
            EXPECT_EQ(static_cast<const char*>(in), pending.data() + consumed);
            EXPECT_EQ(static_cast<char*>(out), buffer.data() + produced);
            output.append(buffer.data(), produced);
            pending.erase(0, consumed);
            // A non-final piece stops once a call neither reads nor writes; the bytes it left in
            // pending go ahead of the next piece.
            if (final ? (done && pending.empty()) : (produced == 0 && consumed == 0))
                break;
        }
        if (final)
            return output;
    }
}

std::string randomBytes(std::mt19937& rng, std::size_t size)
{
    std::string bytes(size, '\0');
    for (char& c : bytes)
        c = static_cast<char>(rng() & 0xFF);
    return bytes;
}

std::string toHex(const std::string& bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    for (unsigned char c : bytes) {
        // High nibble first: 0x0a gives "0a".
        hex += digits[c >> 4];
        hex += digits[c & 15];
    }
    return hex;
}

} // namespace testsupport
