// Hostile image mails against the whole-mail scan: writes mails of under
// 100 KB made of crafted GIFs, PNGs and JPEGs (many frames, interlacing,
// huge claimed sizes over little data, LZW and zlib bombs, progressive and
// arithmetic-coded JPEGs with many scans and a restart marker after every
// block, many copies in one mail, nesting in multipart/alternative and
// message/rfc822), runs each through the replay binary of the whole-mail
// fuzz target in a child process, and prints a table of the child's CPU
// time (user + system) and peak resident memory, marking the mails over
// the targets of TARGET_CPU_SECONDS and TARGET_PEAK_MB.
//
//   hostile_image_bench <ScanMailFuzz replay binary> [directory]
//
// With a directory, the mails are also written there (one file each, named
// after the table's rows), ready to be replayed or kept as fuzz seeds. Run
// by hand; takes a minute or so.
#include "libsimcode/tests/ImageWriters.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

using tamrix::simcode::test::Bytes;

// A row is marked OVER when its child exceeds 0.5 s of user plus system CPU or 300 MB of peak
// resident memory, or does not exit with status 0.
const double TARGET_CPU_SECONDS = 0.5;
const long TARGET_PEAK_MB = 300;
// Mails above this size are still run, but flagged "(mail too big)".
const std::size_t MAX_MAIL_BYTES = 100 * 1024;
// Time limit of one child, in CPU seconds: a mail past it is reported as
// killed rather than holding the run.
const rlim_t CHILD_CPU_LIMIT = 120;

// ---- JPEG, built marker by marker: a header may claim any size over
// scans that carry no entropy data at all, which libjpeg still walks block
// by block (and, with a restart interval, marker by marker).

struct JpegShape {
    int width;
    int height;
    int components;
    bool progressive;
    bool arithmetic;
    // 0 writes no restart segment; any other value is written as the restart interval.
    int restartInterval;
    // This is read only when progressive: one DC scan over all components, then scans - 1 more
    // scans.
    int scans;
};

// Big-endian, high byte first. Only the low 16 bits are written, so 70000 would come out as 4464.
void put16(std::string& out, int value)
{
    out += static_cast<char>((value >> 8) & 0xFF);
    out += static_cast<char>(value & 0xFF);
}

// Assembles the start marker, a segment ending in 64 one-bytes, the frame header, code tables
// unless arithmetic, an optional restart segment and the scan headers, then the end marker. No
// entropy-coded byte appears anywhere.
std::string craftedJpeg(const JpegShape& shape)
{
    std::string out("\xFF\xD8", 2);
    out += std::string("\xFF\xDB\x00\x43\x00", 5) + std::string(64, '\x01');
    // The frame marker is chosen from the two flags, so each of the four flag combinations gets
    // its own frame type.
    const int sof = shape.arithmetic ? (shape.progressive ? 0xCA : 0xC9) : (shape.progressive ? 0xC2 : 0xC0);
    out += '\xFF';
    out += static_cast<char>(sof);
    // The frame header length is 8 fixed bytes plus 3 per component: 11 for gray, 17 for three
    // components.
    put16(out, 8 + 3 * shape.components);
    out += '\x08';
    // The frame header stores height before width.
    put16(out, shape.height);
    put16(out, shape.width);
    out += static_cast<char>(shape.components);
    for (int c = 0; c < shape.components; ++c)
        out += std::string{static_cast<char>(c + 1), '\x11', '\x00'};
    if (!shape.arithmetic) {
        // DC and AC table 0: a single code of one bit.
        for (const char tableClass : {'\x00', '\x10'})
            out += std::string("\xFF\xC4\x00\x14", 4) + tableClass + '\x01' + std::string(16, '\0');
    }
    if (shape.restartInterval) {
        out += std::string("\xFF\xDD\x00\x04", 4);
        put16(out, shape.restartInterval);
    }
    // The scan header length is 6 plus 2 per component. ss and se bound the coefficient range of
    // the scan, and the final byte stays 0.
    const auto scan = [&](int components, int ss, int se) {
        out += std::string("\xFF\xDA", 2);
        put16(out, 6 + 2 * components);
        out += static_cast<char>(components);
        for (int c = 0; c < components; ++c)
            out += std::string{static_cast<char>(c + 1), '\x00'};
        out += static_cast<char>(ss);
        out += static_cast<char>(se);
        out += '\x00';
    };
    // Baseline writes one scan over coefficients 0 to 63. Progressive writes a scan of coefficient
    // 0 for every component, then scans - 1 scans of 1 to 63 for component 1 alone, e.g. 99 of
    // them for 100 scans.
    if (!shape.progressive) {
        scan(shape.components, 0, 63);
    } else {
        scan(shape.components, 0, 0);
        for (int i = 1; i < shape.scans; ++i)
            scan(1, 1, 63);
    }
    return out + std::string("\xFF\xD9", 2);
}

// ---- GIF through a real LZW encoder that keeps 12-bit codes once its table
// is full (no clear code): a frame of one colour grows strings of up to
// 4000 pixels, so 10000 x 10000 pixels fit in about 40 KB.

class GifLzwEncoder {
public:
    // reset() runs at construction, so the code stream opens with a clear code.
    explicit GifLzwEncoder(int minSize) : m_minSize(minSize) { reset(); }

    // Greedy LZW keeps extending the current string while the table knows prefix plus value.
    // Otherwise it emits the prefix, adds the new string while codes remain below 4096, and
    // restarts from this pixel. Values must stay below 256 to keep key unique.
    void pixel(int value)
    {
        // The very first pixel only starts a string and emits nothing.
        if (m_prefix < 0) {
            m_prefix = value;
            return;
        }
        const int key = m_prefix * 256 + value;
        const auto found = m_child.find(key);
        if (found != m_child.end()) {
            m_prefix = found->second;
            return;
        }
        emit(m_prefix);
        // Once code 4095 is given out, no entry is added and no clear code follows, so the full
        // table's strings keep being reused.
        if (m_next < 4096)
            m_child[key] = m_next++;
        m_prefix = value;
    }

    // Emits the pending string and the end code ((1 << minSize) + 1, i.e. 5 for minSize 2), then
    // pads the last partial byte. It frames the packed codes as the minimum code size, then
    // sub-blocks of at most 255 bytes, each after a length byte, then a zero-length block. 600
    // packed bytes become 255, 255 and 90.
    Bytes finish()
    {
        if (m_prefix >= 0)
            emit(m_prefix);
        emit((1 << m_minSize) + 1);
        if (m_count)
            m_packed.push_back(static_cast<unsigned char>(m_bits));
        Bytes out{static_cast<unsigned char>(m_minSize)};
        for (std::size_t i = 0; i < m_packed.size(); i += 255) {
            const std::size_t n = std::min<std::size_t>(255, m_packed.size() - i);
            out.push_back(static_cast<unsigned char>(n));
            out.insert(out.end(), m_packed.begin() + static_cast<std::ptrdiff_t>(i),
                       m_packed.begin() + static_cast<std::ptrdiff_t>(i + n));
        }
        out.push_back(0);
        return out;
    }

private:
    void reset()
    {
        // For minSize 2, codes start 3 bits wide, the first free code is 6 (after clear 4 and end
        // 5), and the clear code is emitted first.
        m_size = m_minSize + 1;
        m_next = (1 << m_minSize) + 2;
        m_decoderNext = m_next;
        m_prefix = -1;
        m_child.clear();
        emit(1 << m_minSize);
        m_firstCode = true;
    }

    // The code width follows the decoder's table, which adds an entry for
    // every code but the first after a clear, one code after the encoder.
    void emit(int code)
    {
        // Codes are packed least significant bit first. After every code, whole bytes are flushed,
        // so at most 7 + 12 bits wait in m_bits.
        m_bits |= static_cast<std::uint64_t>(code) << m_count;
        m_count += m_size;
        while (m_count >= 8) {
            m_packed.push_back(static_cast<unsigned char>(m_bits));
            m_bits >>= 8;
            m_count -= 8;
        }
        // Neither the clear code nor the first code after it adds a decoder entry. When the
        // decoder's next code reaches a power of two, the width grows: at 8 it goes from 3 to 4
        // bits. It stops at 12 because growth needs the next code to be below 4096.
        if (!m_firstCode && m_decoderNext < 4096) {
            ++m_decoderNext;
            if ((m_decoderNext & ((1 << m_size) - 1)) == 0 && m_decoderNext < 4096)
                ++m_size;
        }
        m_firstCode = false;
    }

    int m_minSize;
    int m_size = 0;
    int m_next = 0;
    int m_decoderNext = 0;
    bool m_firstCode = true;
    // This is the code of the string matched so far, -1 before the first pixel.
    int m_prefix = -1;
    // Maps prefix code * 256 + next pixel to the code of that longer string.
    std::unordered_map<int, int> m_child;
    std::uint64_t m_bits = 0;
    // This is the number of valid bits still waiting in m_bits.
    int m_count = 0;
    Bytes m_packed;
};

void gifWord(Bytes& out, int value)
{
    // GIF words are little-endian, low byte first.
    out.push_back(static_cast<unsigned char>(value & 0xFF));
    out.push_back(static_cast<unsigned char>((value >> 8) & 0xFF));
}

// A 4-colour GIF of frames of the given size, each filled with
// `pixels(frame, i)` for its first `filled` pixels (all when negative).
Bytes lzwGif(int width, int height, int frames, bool interlaced, long filled,
             const std::function<int(int, long)>& pixels)
{
    // Writes the screen size and a fixed global table, then for each frame a descriptor at 0,0
    // covering the screen, the flag 0x40 when interlaced, and data from a fresh encoder of minimum
    // code size 2. The trailing 0x3B closes the file.
    Bytes out{'G', 'I', 'F', '8', '9', 'a'};
    gifWord(out, width);
    gifWord(out, height);
    out.insert(out.end(), {0x81, 0, 0, 0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255});
    const long area = static_cast<long>(width) * height;
    for (int f = 0; f < frames; ++f) {
        out.push_back(0x2C);
        gifWord(out, 0);
        gifWord(out, 0);
        gifWord(out, width);
        gifWord(out, height);
        out.push_back(interlaced ? 0x40 : 0);
        GifLzwEncoder encoder(2);
        // A cut frame stops after filled pixels, fewer than its size claims, e.g. 40,000,000 of
        // 100,000,000 in the alternating cut.
        const long count = filled < 0 ? area : std::min(filled, area);
        // pixels runs once per encoded pixel, 100 million times for a full 10000 x 10000 frame,
        // which is where building these mails spends its time.
        for (long i = 0; i < count; ++i)
            encoder.pixel(pixels(f, i));
        const Bytes data = encoder.finish();
        out.insert(out.end(), data.begin(), data.end());
    }
    out.push_back(0x3B);
    return out;
}

// Frames that claim width x height and carry nothing.
Bytes emptyFramesGif(int width, int height, int frames)
{
    Bytes out{'G', 'I', 'F', '8', '9', 'a'};
    gifWord(out, width);
    gifWord(out, height);
    out.insert(out.end(), {0x80, 0, 0, 0, 0, 0, 9, 9, 9});
    // Each frame is 12 bytes (separator, four words, three more bytes), so 6000 frames add 72,000
    // bytes before base64.
    for (int i = 0; i < frames; ++i) {
        out.push_back(0x2C);
        gifWord(out, 0);
        gifWord(out, 0);
        gifWord(out, width);
        gifWord(out, height);
        out.insert(out.end(), {0, 2, 0});
    }
    out.push_back(0x3B);
    return out;
}

// ---- PNG with its pixel data deflated at the best ratio: rows of a short
// repeating pattern cost about a thousandth of their size.

void put32(Bytes& out, std::uint32_t value)
{
    // Big-endian, as PNG lengths and sizes are.
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<unsigned char>(value >> shift));
}

// A chunk is the body's length, then type and body, then the CRC-32 of type and body together.
// kind must point to four characters.
void pngChunk(Bytes& out, const char* kind, const Bytes& body)
{
    put32(out, static_cast<std::uint32_t>(body.size()));
    Bytes typed(kind, kind + 4);
    typed.insert(typed.end(), body.begin(), body.end());
    out.insert(out.end(), typed.begin(), typed.end());
    put32(out, static_cast<std::uint32_t>(crc32(0, typed.data(), static_cast<uInt>(typed.size()))));
}

struct PngShape {
    std::uint32_t width;
    std::uint32_t height;
    int bitDepth;
    // 0 gray, 2 RGB, 3 palette.
    int colorType;
    bool interlaced;
    // Repeated over every row's bytes after its filter byte.
    Bytes pattern;
};

std::uint64_t pngRowBytes(std::uint64_t columns, const PngShape& shape)
{
    // Row bytes after the filter byte, rounded up: 10000 gray columns at 1 bit give (10000 + 7) /
    // 8 = 1250, and 4000 RGB columns at 8 bits give 12000. Every type other than 2 counts as one
    // channel.
    const int channels = shape.colorType == 2 ? 3 : 1;
    return (columns * channels * shape.bitDepth + 7) / 8;
}

// Builds signature, IHDR, PLTE for palette images, then one IDAT holding the deflated rows of
// every pass, then IEND.
Bytes bombPng(const PngShape& shape)
{
    Bytes out{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    Bytes header;
    put32(header, shape.width);
    put32(header, shape.height);
    header.insert(header.end(), {static_cast<unsigned char>(shape.bitDepth), static_cast<unsigned char>(shape.colorType),
                                 0, 0, static_cast<unsigned char>(shape.interlaced)});
    pngChunk(out, "IHDR", header);
    if (shape.colorType == 3)
        pngChunk(out, "PLTE", Bytes{255, 0, 0, 0, 255, 0, 0, 0, 255, 250, 250, 250});
    // Rows of each pass (one pass when not interlaced).
    std::vector<std::pair<std::uint64_t, std::uint64_t>> passes;
    if (shape.interlaced) {
        // Each Adam7 pass is start column, start row, column step and row step. Its columns are
        // the rounded-up (width - start) / step, e.g. 1250 columns and 1250 rows in the first pass
        // of 10000 x 10000.
        const int adam7[7][4] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                 {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
        for (const auto& p : adam7) {
            const std::uint64_t columns = shape.width > static_cast<std::uint32_t>(p[0])
                                              ? (shape.width - p[0] + p[2] - 1) / p[2]
                                              : 0;
            const std::uint64_t rows = shape.height > static_cast<std::uint32_t>(p[1])
                                           ? (shape.height - p[1] + p[3] - 1) / p[3]
                                           : 0;
            // A pass with no columns or no rows carries no rows and is left out.
            if (columns && rows)
                passes.emplace_back(rows, columns);
        }
    } else {
        passes.emplace_back(shape.height, shape.width);
    }
    // The zero-initialised z_stream leaves zalloc, zfree and opaque null, so deflateInit uses
    // zlib's own allocation.
    z_stream stream{};
    deflateInit(&stream, Z_BEST_COMPRESSION);
    Bytes compressed;
    // This 64 KiB output buffer on the stack is reused by every deflate call.
    unsigned char piece[1 << 16];
    // Hands one buffer to deflate and appends its output. It repeats while a call fills piece
    // completely, since a full buffer may mean more output is pending.
    const auto feed = [&](const Bytes& data, int flush) {
        stream.next_in = const_cast<Bytef*>(data.data());
        stream.avail_in = static_cast<uInt>(data.size());
        do {
            stream.next_out = piece;
            stream.avail_out = sizeof piece;
            deflate(&stream, flush);
            compressed.insert(compressed.end(), piece, piece + (sizeof piece - stream.avail_out));
        } while (stream.avail_out == 0);
    };
    for (const auto& pass : passes) {
        Bytes row(1 + pngRowBytes(pass.second, shape));
        for (std::size_t i = 1; i < row.size(); ++i)
            row[i] = shape.pattern[(i - 1) % shape.pattern.size()];
        // One row buffer is fed once per row of the pass, so the raw image is never held whole.
        // 10000 rows of 1251 bytes feed about 12.5 MB to deflate.
        for (std::uint64_t r = 0; r < pass.first; ++r)
            feed(row, Z_NO_FLUSH);
    }
    // An empty input with Z_FINISH drains what deflate still holds and ends the stream.
    feed(Bytes(), Z_FINISH);
    deflateEnd(&stream);
    pngChunk(out, "IDAT", compressed);
    pngChunk(out, "IEND", Bytes());
    return out;
}

// ---- Mails.

std::string base64(const std::string& data)
{
    static const char ALPHABET[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    std::size_t column = 0;
    // Each group of 3 bytes yields 4 characters. A missing second or third byte counts as zero,
    // and its character becomes '='. 4 bytes give 8 characters, the last two '='.
    for (std::size_t i = 0; i < data.size(); i += 3) {
        const std::uint32_t group = (static_cast<std::uint32_t>(static_cast<unsigned char>(data[i])) << 16) |
                                    (i + 1 < data.size() ? static_cast<unsigned char>(data[i + 1]) << 8 : 0) |
                                    (i + 2 < data.size() ? static_cast<unsigned char>(data[i + 2]) : 0);
        out += ALPHABET[(group >> 18) & 63];
        out += ALPHABET[(group >> 12) & 63];
        out += i + 1 < data.size() ? ALPHABET[(group >> 6) & 63] : '=';
        out += i + 2 < data.size() ? ALPHABET[group & 63] : '=';
        // A line break follows every 76 characters (19 groups). A final line shorter than that
        // gets none.
        if ((column += 4) == 76) {
            out += "\r\n";
            column = 0;
        }
    }
    return out;
}

std::string text(const Bytes& bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

std::string imagePart(const std::string& type, const std::string& image)
{
    // The trailing CRLF ends the body before the next boundary line.
    return "Content-Type: " + type + "\r\nContent-Transfer-Encoding: base64\r\n\r\n" + base64(image) + "\r\n";
}

// Each part already holds its own headers, blank line and body. multipart only prefixes each with
// its boundary line and adds the closing --boundary-- line.
std::string multipart(const std::string& subtype, const std::vector<std::string>& parts, const std::string& boundary)
{
    std::string out = "Content-Type: multipart/" + subtype + "; boundary=\"" + boundary + "\"\r\n\r\n";
    for (const std::string& part : parts)
        out += "--" + boundary + "\r\n" + part;
    return out + "--" + boundary + "--\r\n";
}

std::string mail(const std::string& body)
{
    return "Subject: pictures\r\nFrom: <a@example.com>\r\nTo: <b@example.com>\r\nMIME-Version: 1.0\r\n" + body;
}

std::string copies(const std::string& type, const std::string& image, int count)
{
    // Places count identical image parts in one multipart/mixed, e.g. 350 copies of a small JPEG.
    return mail(multipart("mixed", std::vector<std::string>(static_cast<std::size_t>(count), imagePart(type, image)),
                          "copies"));
}

// The image twice: in a multipart/alternative beside a text, and in a
// forwarded mail (message/rfc822) inside it.
std::string nested(const std::string& type, const std::string& image)
{
    const std::string inner = mail(multipart("mixed", {imagePart(type, image)}, "inner"));
    // The forwarded part is a complete mail with its own headers after the message/rfc822 part
    // header.
    const std::string forwarded = "Content-Type: message/rfc822\r\n\r\n" + inner;
    const std::string text = "Content-Type: text/plain\r\n\r\nsee the picture\r\n";
    return mail(multipart("alternative", {text, imagePart(type, image), forwarded}, "outer"));
}

struct HostileMail {
    std::string name;
    std::function<std::string()> make;
};

std::vector<HostileMail> hostileMails()
{
    // Builds a one-component progressive JPEG with the given arithmetic flag, restart interval ri
    // and scan count.
    const auto gray = [](int w, int h, bool arithmetic, int ri, int scans) {
        return craftedJpeg(JpegShape{w, h, 1, true, arithmetic, ri, scans});
    };
    // These pixel functions all ignore the frame index: alternating gives 0,1,0,1,..., uniform
    // gives all 1, and tenths gives 2 at every tenth pixel and 1 elsewhere.
    const auto alternating = [](int, long i) { return static_cast<int>(i & 1); };
    const auto uniform = [](int, long) { return 1; };
    const auto tenths = [](int, long i) { return i % 10 == 0 ? 2 : 1; };
    // 0x55 is binary 01010101, so every 1-bit row alternates pixel by pixel.
    const Bytes bits55{0x55};
    // Each entry builds its mail only when main calls make, so one mail text is held at a time.
    return {
        {"empty", [] { return mail("Content-Type: text/plain\r\n\r\nnothing\r\n"); }},
        // JPEG
        {"jpeg-gray-prog-arith-10000x8900-100scans-ri1",
         [=] { return copies("image/jpeg", gray(10000, 8900, true, 1, 100), 1); }},
        {"jpeg-gray-prog-huff-10000x8900-100scans-ri1",
         [=] { return copies("image/jpeg", gray(10000, 8900, false, 1, 100), 1); }},
        {"jpeg-gray-prog-10000x8900-100scans", [=] { return copies("image/jpeg", gray(10000, 8900, false, 0, 100), 1); }},
        {"jpeg-gray-prog-10000x8900-2scans", [=] { return copies("image/jpeg", gray(10000, 8900, false, 0, 2), 1); }},
        {"jpeg-50x-gray-prog-2000x2000-100scans-ri1",
         [=] { return copies("image/jpeg", gray(2000, 2000, false, 1, 100), 50); }},
        {"jpeg-50x-gray-prog-arith-2000x2000-100scans-ri1",
         [=] { return copies("image/jpeg", gray(2000, 2000, true, 1, 100), 50); }},
        {"jpeg-10x-gray-prog-arith-2000x2000-100scans-ri1",
         [=] { return copies("image/jpeg", gray(2000, 2000, true, 1, 100), 10); }},
        {"jpeg-gray-baseline-10000x10000-ri1",
         [] { return copies("image/jpeg", craftedJpeg(JpegShape{10000, 10000, 1, false, false, 1, 1}), 1); }},
        {"jpeg-rgb-baseline-10000x10000",
         [] { return copies("image/jpeg", craftedJpeg(JpegShape{10000, 10000, 3, false, false, 0, 1}), 1); }},
        {"jpeg-rgb-baseline-arith-10000x10000-ri1",
         [] { return copies("image/jpeg", craftedJpeg(JpegShape{10000, 10000, 3, false, true, 1, 1}), 1); }},
        {"jpeg-rgb-prog-5000x5000-100scans-ri1",
         [] { return copies("image/jpeg", craftedJpeg(JpegShape{5000, 5000, 3, true, false, 1, 100}), 1); }},
        {"jpeg-350x-rgb-baseline-1000x1000",
         [] { return copies("image/jpeg", craftedJpeg(JpegShape{1000, 1000, 3, false, false, 0, 1}), 350); }},
        {"jpeg-nested-gray-prog-arith-10000x8900-100scans-ri1",
         [=] { return nested("image/jpeg", gray(10000, 8900, true, 1, 100)); }},
        // GIF
        {"gif-6000-empty-frames-10000x10000", [] { return copies("image/gif", text(emptyFramesGif(10000, 10000, 6000)), 1); }},
        {"gif-lzw-uniform-10000x10000",
         [=] { return copies("image/gif", text(lzwGif(10000, 10000, 1, false, -1, uniform)), 1); }},
        {"gif-lzw-uniform-interlaced-10000x10000",
         [=] { return copies("image/gif", text(lzwGif(10000, 10000, 1, true, -1, uniform)), 1); }},
        {"gif-lzw-alternating-10000x10000-cut",
         [=] { return copies("image/gif", text(lzwGif(10000, 10000, 1, false, 40000000, alternating)), 1); }},
        {"gif-lzw-tenths-10000x10000-cut",
         [=] { return copies("image/gif", text(lzwGif(10000, 10000, 1, false, 8000000, tenths)), 1); }},
        {"gif-lzw-18-frames-2000x2000-uniform",
         [=] { return copies("image/gif", text(lzwGif(2000, 2000, 18, false, -1, uniform)), 1); }},
        {"gif-lzw-interlaced-cut-10000x10000",
         [=] { return copies("image/gif", text(lzwGif(10000, 10000, 1, true, 30000000, alternating)), 1); }},
        {"gif-lzw-uniform-interlaced-cut-10000x10000",
         [=] { return copies("image/gif", text(lzwGif(10000, 10000, 1, true, 10000000, uniform)), 1); }},
        {"gif-nested-lzw-uniform-10000x10000-cut",
         [=] { return nested("image/gif", text(lzwGif(10000, 10000, 1, false, 60000000, uniform))); }},
        // PNG
        {"png-gray1-10000x10000-alternating",
         [=] { return copies("image/png", text(bombPng(PngShape{10000, 10000, 1, 0, false, bits55})), 1); }},
        {"png-gray1-adam7-10000x10000-alternating",
         [=] { return copies("image/png", text(bombPng(PngShape{10000, 10000, 1, 0, true, bits55})), 1); }},
        {"png-palette1-10000x10000-alternating",
         [=] { return copies("image/png", text(bombPng(PngShape{10000, 10000, 1, 3, false, bits55})), 1); }},
        {"png-gray8-10000x6000-alternating",
         [] { return copies("image/png", text(bombPng(PngShape{10000, 6000, 8, 0, false, Bytes{0, 1}})), 1); }},
        {"png-rgb8-adam7-3500x3500",
         [] { return copies("image/png", text(bombPng(PngShape{3500, 3500, 8, 2, true, Bytes{0, 0, 0, 255, 255, 255}})), 1); }},
        {"png-rgb8-4000x4000",
         [] { return copies("image/png", text(bombPng(PngShape{4000, 4000, 8, 2, false, Bytes{0, 0, 0, 255, 255, 255}})), 1); }},
        {"png-gray1-1x10000000", [=] { return copies("image/png", text(bombPng(PngShape{1, 10000000, 1, 0, false, bits55})), 1); }},
        {"png-30x-gray1-2000x2000-alternating",
         [=] { return copies("image/png", text(bombPng(PngShape{2000, 2000, 1, 0, false, bits55})), 30); }},
        {"png-nested-gray1-10000x10000-alternating",
         [=] { return nested("image/png", text(bombPng(PngShape{10000, 10000, 1, 0, false, bits55}))); }},
        // At the edge of what one image's work pays for (20 million pixels),
        // alone and many in one mail.
        {"png-gray1-4500x4500-alternating",
         [=] { return copies("image/png", text(bombPng(PngShape{4500, 4500, 1, 0, false, bits55})), 1); }},
        {"png-gray1-adam7-4500x4500-alternating",
         [=] { return copies("image/png", text(bombPng(PngShape{4500, 4500, 1, 0, true, bits55})), 1); }},
        {"png-10x-gray1-4500x4500-alternating",
         [=] { return copies("image/png", text(bombPng(PngShape{4500, 4500, 1, 0, false, bits55})), 10); }},
        {"png-10x-gray8-4500x4500-alternating",
         [] { return copies("image/png", text(bombPng(PngShape{4500, 4500, 8, 0, false, Bytes{0, 1}})), 10); }},
        {"gif-lzw-alternating-4500x4500",
         [=] { return copies("image/gif", text(lzwGif(4500, 4500, 1, false, -1, alternating)), 1); }},
        {"gif-lzw-alternating-interlaced-4500x4500",
         [=] { return copies("image/gif", text(lzwGif(4500, 4500, 1, true, -1, alternating)), 1); }},
        {"gif-lzw-6-frames-2000x2000-alternating",
         [=] { return copies("image/gif", text(lzwGif(2000, 2000, 6, false, -1, alternating)), 1); }},
        {"jpeg-rgb-baseline-4500x4500-ri1",
         [] { return copies("image/jpeg", craftedJpeg(JpegShape{4500, 4500, 3, false, false, 1, 1}), 1); }},
        {"jpeg-10x-rgb-baseline-4500x4500-ri1",
         [] { return copies("image/jpeg", craftedJpeg(JpegShape{4500, 4500, 3, false, false, 1, 1}), 10); }},
        {"jpeg-gray-prog-arith-3000x3000-100scans-ri1",
         [=] { return copies("image/jpeg", gray(3000, 3000, true, 1, 100), 1); }},
        {"jpeg-nested-gray-prog-arith-3000x3000-100scans-ri1",
         [=] { return nested("image/jpeg", gray(3000, 3000, true, 1, 100)); }},
        // Everything at once.
        {"mixed-gif-png-jpeg",
         [=] {
             // Puts the GIF, PNG and JPEG bombs from the list into one multipart/mixed mail.
             return mail(multipart(
                 "mixed",
                 {imagePart("image/gif", text(lzwGif(10000, 10000, 1, false, -1, uniform))),
                  imagePart("image/png", text(bombPng(PngShape{10000, 10000, 1, 0, false, bits55}))),
                  imagePart("image/jpeg", gray(10000, 8900, true, 1, 100))},
                 "mixed"));
         }},
    };
}

struct Usage {
    // This is true only when the child exited with status 0.
    bool finished = false;
    double cpu = 0;
    // Copied from ru_maxrss, which Linux reports in kilobytes.
    long peakKb = 0;
};

Usage runChild(const std::string& binary, const std::string& path)
{
    // The child caps its CPU time, sends stdout and stderr to /dev/null, and execs the replay
    // binary with the mail path as its only argument. Exit status 126 marks a failed redirection,
    // 127 a failed exec.
    const pid_t child = ::fork();
    if (child == 0) {
        // Soft and hard limits are equal, so the kernel stops a child at 120 CPU seconds.
        const rlimit cpu{CHILD_CPU_LIMIT, CHILD_CPU_LIMIT};
        ::setrlimit(RLIMIT_CPU, &cpu);
        if (std::freopen("/dev/null", "w", stdout) == nullptr || std::freopen("/dev/null", "w", stderr) == nullptr)
            ::_exit(126);
        ::execl(binary.c_str(), binary.c_str(), path.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    Usage usage;
    int status = 0;
    rusage self{};
    // wait4 returns the usage of this one child. If waiting fails, the row shows unfinished with
    // zero CPU and memory.
    if (::wait4(child, &status, 0, &self) != child)
        return usage;
    // A child ended by a signal, such as the CPU limit, or exiting non-zero counts as not
    // finished.
    usage.finished = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    // Seconds and microseconds are summed separately, so 0.6 s plus 0.5 s gives 1 + 100000 / 1e6 =
    // 1.1 s even when the microsecond sum exceeds a million.
    usage.cpu = static_cast<double>(self.ru_utime.tv_sec + self.ru_stime.tv_sec) +
                static_cast<double>(self.ru_utime.tv_usec + self.ru_stime.tv_usec) / 1e6;
    usage.peakKb = self.ru_maxrss;
    return usage;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: %s <ScanMailFuzz replay binary> [directory for the mails]\n", argv[0]);
        return 2;
    }
    const std::string binary = argv[1];
    const std::string directory = argc == 3 ? argv[2] : std::string();
    // mkstemp creates a file under a unique name. It is closed at once and then serves only as a
    // path for the mails.
    char scratch[] = "/tmp/hostile-image-XXXXXX";
    const int fd = ::mkstemp(scratch);
    if (fd < 0) {
        std::perror("mkstemp");
        return 1;
    }
    ::close(fd);
    std::printf("%-52s %9s %9s %9s  %s\n", "mail", "bytes", "CPU s", "peak MB", "");
    // A child must not inherit unwritten output.
    std::fflush(stdout);
    int over = 0;
    for (const HostileMail& hostile : hostileMails()) {
        const std::string text = hostile.make();
        // Without a directory, every mail overwrites the same scratch file. With one, each mail is
        // kept under its row name.
        const std::string path = directory.empty() ? std::string(scratch) : directory + "/" + hostile.name;
        // The temporary ofstream is destroyed at the end of the statement, so the file is closed
        // before the child reads it.
        std::ofstream(path, std::ios::binary | std::ios::trunc).write(text.data(),
                                                                       static_cast<std::streamsize>(text.size()));
        const Usage usage = runChild(binary, path);
        const double peakMb = static_cast<double>(usage.peakKb) / 1024.0;
        const bool tooBig = text.size() > MAX_MAIL_BYTES;
        // A row is over on failure, on CPU above the target, or on peak memory above the target.
        // An oversized mail is only noted.
        const bool bad = !usage.finished || usage.cpu > TARGET_CPU_SECONDS || peakMb > TARGET_PEAK_MB;
        over += bad;
        std::printf("%-52s %9zu %9.3f %9.1f  %s%s%s\n", hostile.name.c_str(), text.size(), usage.cpu, peakMb,
                    bad ? "OVER" : "", usage.finished ? "" : " (failed or killed)", tooBig ? " (mail too big)" : "");
        // Flushing each row shows its result as soon as its child ends.
        std::fflush(stdout);
    }
    ::unlink(scratch);
    std::printf("%d mail(s) over %.1f CPU-s or %ld MB\n", over, TARGET_CPU_SECONDS, TARGET_PEAK_MB);
    // Returns 0 however many rows were over; only the summary line counts them.
    return 0;
}
