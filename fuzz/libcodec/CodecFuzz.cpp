// Fuzz target for the codecs. The first byte picks a decoder (run over the
// input) or an encoder (run over the input, then decoded again), the second
// seeds how the input is cut into pieces and how much output room each call
// gets; the rest is the input. A decoder must give the same output, or the
// same failure, whether the input comes in one call or in pieces; an
// encoding must be the same either way and decode back to the input. Codec
// failures other than InvalidCodecInput, and a codec that stops making
// progress, are findings.
#include "libbase/UniquePtr.h"
#include "libcodec/Base64Decoder.h"
#include "libcodec/Base64Encoder.h"
#include "libcodec/BlowfishDecrypter.h"
#include "libcodec/BlowfishEncrypter.h"
#include "libcodec/CodecTables.h"
#include "libcodec/CopyCodec.h"
#include "libcodec/HexDecoder.h"
#include "libcodec/HexEncoder.h"
#include "libcodec/InvalidCodecInput.h"
#include "libcodec/PercentDecoder.h"
#include "libcodec/PercentEncoder.h"
#include "libcodec/QuotedPrintableDecoder.h"
#include "libcodec/QuotedPrintableEncoder.h"
#include "libcodec/Xor.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

using namespace tamrix;
using namespace tamrix::codec;

namespace {

void require(bool condition)
{
    if (!condition)
        __builtin_trap();
}

// A small generator for the cuts, so a run is repeatable from its input.
class Cuts {
public:
    explicit Cuts(uint32_t seed) : m_state(seed * 2654435761u + 1) {}
    std::size_t next(std::size_t most)
    {
        m_state = m_state * 1103515245u + 12345u;
        return 1 + (m_state >> 8) % most;
    }

private:
    uint32_t m_state;
};

struct Result {
    bool failed = false;
    std::string message;
    std::string output;
};

// Runs the codec over the input: in one call with room for everything when
// cuts is null, else in pieces of 1 to 40 bytes (non-final, then a final
// call) with 1 to 9 bytes of room beyond the codec's least.
Result run(Codec& codec, const std::string& input, Cuts* cuts)
{
    Result result;
    std::string pending;
    std::size_t position = 0;
    try {
        for (;;) {
            const std::size_t piece =
                cuts ? std::min(input.size() - position, cuts->next(40)) : input.size() - position;
            pending.append(input, position, piece);
            position += piece;
            const bool final = position == input.size();
            for (int rounds = 0;; ++rounds) {
                require(rounds < 1000000);
                const std::size_t room = codec.minOutputSize() + (cuts ? cuts->next(9) : 4 * pending.size() + 16);
                std::vector<char> buffer(room);
                const void* in = pending.data();
                std::size_t inLength = pending.size();
                void* out = buffer.data();
                std::size_t outLength = room;
                const bool done = codec.consume(&in, &inLength, &out, &outLength, final);
                const std::size_t produced = room - outLength;
                const std::size_t consumed = pending.size() - inLength;
                require(in == pending.data() + consumed && out == buffer.data() + produced);
                result.output.append(buffer.data(), produced);
                pending.erase(0, consumed);
                if (final ? (done && pending.empty()) : (produced == 0 && consumed == 0)) {
                    // A codec offered at least its least input takes some
                    // of it or writes something.
                    require(final || pending.size() < codec.minInputSize());
                    break;
                }
            }
            if (final)
                return result;
        }
    } catch (const InvalidCodecInput& e) {
        result.failed = true;
        result.message = e.message();
    }
    return result;
}

typedef std::function<Codec*()> Maker;

void decoder(const Maker& make, const std::string& input, uint32_t seed)
{
    base::UniquePtr<Codec> whole(make());
    base::UniquePtr<Codec> pieces(make());
    Cuts cuts(seed);
    const Result a = run(*whole, input, nullptr);
    const Result b = run(*pieces, input, &cuts);
    require(a.failed == b.failed && a.message == b.message);
    if (!a.failed)
        require(a.output == b.output);
}

void roundTrip(const Maker& makeEncoder, const Maker& makeDecoder, const std::string& input, uint32_t seed)
{
    base::UniquePtr<Codec> whole(makeEncoder());
    base::UniquePtr<Codec> pieces(makeEncoder());
    Cuts cuts(seed);
    const Result encoded = run(*whole, input, nullptr);
    require(!encoded.failed);
    require(run(*pieces, input, &cuts).output == encoded.output);
    base::UniquePtr<Codec> back(makeDecoder());
    const Result decoded = run(*back, encoded.output, &cuts);
    require(!decoded.failed && decoded.output == input);
}

const unsigned char KEY[] = {0x01, 0x23, 0x45, 0x67, 0x89, 0xab, 0xcd, 0xef, 0x10};

Base64FlagSet base64Flags(unsigned int bits)
{
    Base64FlagSet flags;
    if (bits & 1)
        flags.set(IGNORE_WHITESPACE);
    if (bits & 2)
        flags.set(IGNORE_INVALID);
    if (bits & 4)
        flags.set(NO_LINE_BREAKS);
    return flags;
}

PercentCodecFlagSet percentFlags(bool plus)
{
    PercentCodecFlagSet flags;
    if (plus)
        flags.set(PLUS_FOR_SPACE);
    return flags;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2 || size > 8192)
        return 0;
    const unsigned int which = data[0];
    const uint32_t seed = data[1];
    const std::string input(reinterpret_cast<const char*>(data) + 2, size - 2);
    const unsigned int flags = which >> 4;

    // Everything the decoder gives special meaning is escaped, so the
    // encoding reads back.
    const std::string percentSet = std::string(RESERVED_LITERALS) + "%";

    switch (which % 12) {
    case 0:
        decoder([&] { return new Base64Decoder(base64Flags(flags)); }, input, seed);
        break;
    case 1:
        decoder([] { return new HexDecoder(); }, input, seed);
        break;
    case 2:
        decoder([&] { return new PercentDecoder(percentFlags(flags & 1)); }, input, seed);
        break;
    case 3:
        decoder([&] { return new QuotedPrintableDecoder(flags & 1 ? LENIENT : STRICT); }, input, seed);
        break;
    case 4:
        roundTrip([&] { return new Base64Encoder(base64Flags(flags & 4)); },
                  [] { return new Base64Decoder(); }, input, seed);
        break;
    case 5:
        roundTrip([] { return new HexEncoder(); }, [] { return new HexDecoder(); }, input, seed);
        break;
    case 6:
        roundTrip([&] { return new PercentEncoder(percentSet, percentFlags(flags & 1)); },
                  [&] { return new PercentDecoder(percentFlags(flags & 1)); }, input, seed);
        break;
    case 7:
        roundTrip([] { return new QuotedPrintableEncoder(); },
                  [&] { return new QuotedPrintableDecoder(flags & 1 ? LENIENT : STRICT); }, input, seed);
        break;
    case 8:
        roundTrip([] { return new Xor(KEY, 1 + sizeof(KEY) % 7); }, [] { return new Xor(KEY, 1 + sizeof(KEY) % 7); },
                  input, seed);
        break;
    case 9:
        roundTrip([] { return new CopyCodec(); }, [] { return new CopyCodec(); }, input, seed);
        break;
    case 10:
        roundTrip([&] { return new BlowfishEncrypter(KEY, 1 + flags % sizeof(KEY)); },
                  [&] { return new BlowfishDecrypter(KEY, 1 + flags % sizeof(KEY)); }, input, seed);
        break;
    default:
        // Decoding what a stricter encoder never writes: stray "=" and
        // blanks in quoted-printable, in both modes, against the pieces.
        decoder([&] { return new QuotedPrintableDecoder(flags & 1 ? LENIENT : STRICT); }, input, seed + 1);
        break;
    }
    return 0;
}
