/*
 * Lists archive members through a private Implementation that owns the device and reads it with
 * direct seeks. Unless only local headers are asked for, open() searches backward from the end for
 * the end record in overlapping windows. A plausible directory offset from that record makes
 * m_directoryStart nonzero, and next() then reads central headers from there; otherwise next()
 * searches forward for each local-header signature. The device position is the listing's only
 * cursor. Each call leaves it after the record it read, endListing() parks it at the archive size,
 * and rewind() returns it to m_directoryStart, which is 0 for the local-header walk.
 */
#include "libio/ZipDirectory.h"

#include "libbase/DateTime.h"
#include "libbase/Timezone.h"
#include "libdebug/Exception.h"
#include "libio/InputShims.h"
#include "libio/InputStream.h"
#include "libio/IoException.h"
#include "libio/SeekableDevice.h"
#include "libio/ZipNoCentralDirectory.h"

#include <algorithm>
#include <cstring>

namespace tamrix {
namespace io {

namespace {

// Signatures as a little-endian 32-bit read yields them, which is how findSignature builds its
// window.
const std::uint32_t END_SIGNATURE = 0x06054B50;
const std::uint32_t CENTRAL_SIGNATURE = 0x02014B50;
const std::uint32_t LOCAL_SIGNATURE = 0x04034B50;
// A directory offset of all ones marks a ZIP64 archive; readEndRecord rejects it, so such archives
// are not listed from a central directory.
const std::uint32_t ZIP64_OFFSET = 0xFFFFFFFF;

const std::size_t CENTRAL_HEADER_SIZE = 46;
const std::size_t LOCAL_HEADER_SIZE = 30;
// Four 32-bit little-endian fields follow the end record's signature; the directory size and
// offset are the last two.
const std::size_t END_RECORD_FIELDS_SIZE = 16;

// Archives this small are not searched for an end record.
const std::int64_t MIN_SEARCHED_SIZE = 102;
// The end record (22 bytes) and the longest comment (65535 bytes).
const std::int64_t MAX_END_RECORD_DISTANCE = 65557;
const std::int64_t WINDOW_STEP = 8192;
// A window overlaps the previous one so that a signature across the seam
// is found.
const std::int64_t WINDOW_OVERLAP = 5;
// The first window covers the 10 bytes that start 24 before the end. Its signature starts run from
// 24 to 18 before the end, which includes an end record without a comment at 22 before the end.
const std::int64_t FIRST_WINDOW_DISTANCE = 24;
const std::int64_t FIRST_WINDOW_SIZE = 10;
// Bytes asked of the device per read while scanning.
const std::size_t SEARCH_CHUNK = 8192;

// The fixed part of a central or local file header.
struct ZipFileHeader {
    std::uint16_t time = 0;
    std::uint16_t date = 0;
    std::uint32_t crc = 0;
    std::uint32_t compressedSize = 0;
    std::uint32_t uncompressedSize = 0;
    std::uint16_t nameLength = 0;
    std::uint16_t extraLength = 0;
    std::uint16_t commentLength = 0;
};

// The MS-DOS date and time, a local time.
base::Timestamp dosTime(std::uint16_t date, std::uint16_t time)
{
    try {
        // Date bits 9-15 are years since 1980, bits 5-8 the month and bits 0-4 the day. Time bits
        // 11-15 are hours, bits 5-10 minutes and bits 0-4 halved seconds; for example, time 0x6B2F
        // gives 13:25:30.
        const base::DateTime dt((date >> 9) + 1980, (date >> 5) & 15, date & 31, (time >> 11) & 31,
                                (time >> 5) & 63, (time & 31) * 2,
                                base::Timezone(base::Timezone::LOCAL));
        return base::Timestamp(dt);
    } catch (const debug::Exception&) {
        return base::Timestamp();
    }
}

} // namespace

// Holds the device, the archive size taken once at construction, and m_directoryStart, which is
// nonzero only after an end record was accepted.
class ZipDirectory::Implementation {
public:
    // Taking the size by seeking to the end leaves the device there, so the owner rewinds before
    // listing.
    explicit Implementation(const base::SharedPtr<SeekableDevice>& device)
        : m_device(device), m_directoryStart(0), m_archiveSize(device->seek(0, FROM_END))
    {
    }

    bool findCentralDirectory();
    bool nextFromCentralDirectory(Entry& entry);
    bool nextFromLocalHeaders(Entry& entry);
    void rewind() { m_device->seek(m_directoryStart, FROM_BEGIN); }
    // A directory offset of 0 counts as no central directory.
    bool hasCentralDirectory() const { return m_directoryStart != 0; }

private:
    // The first position in [from, to - 4] where the signature starts, or -1.
    std::int64_t findSignature(std::uint32_t signature, std::int64_t from, std::int64_t to);
    bool readEndRecord(std::int64_t position);
    bool readName(std::uint16_t length, std::string& name);
    void fill(Entry& entry, const ZipFileHeader& header, const std::string& name) const;
    // Later calls find nothing.
    bool endListing()
    {
        m_device->seek(m_archiveSize, FROM_BEGIN);
        return false;
    }

    base::SharedPtr<SeekableDevice> m_device;
    std::int64_t m_directoryStart;
    std::int64_t m_archiveSize;
};

std::int64_t ZipDirectory::Implementation::findSignature(std::uint32_t signature, std::int64_t from,
                                                         std::int64_t to)
{
    // Clamped so that nothing past the archive's end is read.
    to = std::min(to, m_archiveSize);
    if (to - from < 4)
        return -1;
    m_device->seek(from, FROM_BEGIN);
    unsigned char buffer[SEARCH_CHUNK];
    // window holds the last four bytes read, the newest in the top byte, so it equals a
    // little-endian read of the four bytes that end at i.
    std::uint32_t window = 0;
    std::int64_t position = from;
    while (position < to) {
        const std::size_t wanted =
            static_cast<std::size_t>(std::min<std::int64_t>(SEARCH_CHUNK, to - position));
        const std::size_t got = m_device->read(buffer, wanted);
        // A device that returns no bytes ends the search without a match.
        if (got == 0)
            return -1;
        for (std::size_t i = 0; i < got; ++i) {
            window = (window >> 8) | (std::uint32_t(buffer[i]) << 24);
            // A match counts only once four bytes from 'from' are in the window, so the zeros the
            // window starts with never match; the start is three bytes back. For example, with
            // from 100, the first possible match is at byte 103 and returns 100.
            if (position + static_cast<std::int64_t>(i) - from >= 3 && window == signature)
                return position + static_cast<std::int64_t>(i) - 3;
        }
        position += static_cast<std::int64_t>(got);
    }
    return -1;
}

bool ZipDirectory::Implementation::findCentralDirectory()
{
    if (m_archiveSize < MIN_SEARCHED_SIZE)
        return false;
    // The end record must start within 65557 bytes of the end, or at 0 for a smaller archive.
    const std::int64_t lowest = std::max<std::int64_t>(0, m_archiveSize - MAX_END_RECORD_DISTANCE);
    std::int64_t start = m_archiveSize - FIRST_WINDOW_DISTANCE;
    std::int64_t length = FIRST_WINDOW_SIZE;
    for (;;) {
        const std::int64_t found = findSignature(END_SIGNATURE, start, start + length);
        if (found >= 0)
            return readEndRecord(found);
        if (start <= lowest)
            return false;
        // Windows step back 8192 bytes and reach 5 bytes into the previous window; the last window
        // is cut to start at lowest. For example, size 20000 gives starts 19976 (length 10), 11784
        // (length 8197), 3592 (length 8197), then 0 (length 3597), and then false.
        if (start - WINDOW_STEP < lowest) {
            length = start + WINDOW_OVERLAP - lowest;
            start = lowest;
        } else {
            start -= WINDOW_STEP;
            length = WINDOW_STEP + WINDOW_OVERLAP;
        }
    }
}

bool ZipDirectory::Implementation::readEndRecord(std::int64_t position)
{
    const std::int64_t fields = position + 4;
    // All four fields must lie inside the archive.
    if (fields + static_cast<std::int64_t>(END_RECORD_FIELDS_SIZE) > m_archiveSize)
        return false;
    m_device->seek(fields, FROM_BEGIN);
    // Reading moves the device; open() rewinds afterwards.
    InputStream stream(*m_device, END_RECORD_FIELDS_SIZE, 0);
    std::uint32_t disks = 0;
    std::uint32_t entries = 0;
    std::uint32_t size = 0;
    std::uint32_t offset = 0;
    try {
        stream >> input_shims::le<std::uint32_t>(disks) >>
            input_shims::le<std::uint32_t>(entries) >> input_shims::le<std::uint32_t>(size) >>
            input_shims::le<std::uint32_t>(offset);
    } catch (const ParseFailed&) {
        return false;
    }
    // Rejects the ZIP64 marker and any directory that would end past the archive; for example,
    // offset 480 and size 30 in a 500-byte archive end at 510.
    if (offset == ZIP64_OFFSET || offset > m_archiveSize ||
        static_cast<std::int64_t>(offset) + size > m_archiveSize)
        return false;
    m_directoryStart = offset;
    return true;
}

bool ZipDirectory::Implementation::readName(std::uint16_t length, std::string& name)
{
    // Takes at most MAX_NAME_LENGTH bytes, and never more than remain before the end. For example,
    // a 2000-byte name with 1500 bytes left reads 1023; with 300 bytes left it reads 300.
    const std::int64_t left = m_archiveSize - m_device->tell();
    const std::size_t wanted = static_cast<std::size_t>(std::max<std::int64_t>(
        0, std::min<std::int64_t>(std::min<std::size_t>(length, MAX_NAME_LENGTH), left)));
    name.assign(wanted, '\0');
    std::size_t got = 0;
    while (got < wanted) {
        const std::size_t n = m_device->read(&name[got], wanted - got);
        if (n == 0)
            break;
        got += n;
    }
    name.resize(got);
    // An empty or unreadable name ends the listing, which also keeps the string non-empty for
    // fill's name.back().
    return got > 0;
}

void ZipDirectory::Implementation::fill(Entry& entry, const ZipFileHeader& header,
                                        const std::string& name) const
{
    entry.compressedSize = header.compressedSize;
    entry.size = header.uncompressedSize;
    // A trailing slash in the bytes read marks a directory.
    entry.type = name.back() == '/' ? DIRECTORY_ENTRY : FILE_ENTRY;
    entry.time = dosTime(header.date, header.time);
    // The name is cut at its first null byte, if it has one.
    entry.name.assign(name.c_str(), std::strlen(name.c_str()));
}

bool ZipDirectory::Implementation::nextFromCentralDirectory(Entry& entry)
{
    const std::int64_t start = m_device->tell();
    // A whole fixed header must fit before the archive's end.
    if (start + static_cast<std::int64_t>(CENTRAL_HEADER_SIZE) > m_archiveSize)
        return endListing();
    ZipFileHeader header;
    std::uint32_t signature = 0;
    {
        InputStream stream(*m_device, CENTRAL_HEADER_SIZE, 0);
        try {
            stream >> input_shims::le<std::uint32_t>(signature);
            // Any other signature, such as the end record after the last entry, ends the listing.
            if (signature != CENTRAL_SIGNATURE)
                return endListing();
            // Skips version made by, version needed, flags and method (8 bytes), and after the
            // lengths skips disk number, attributes and local-header offset (12 bytes).
            stream >> input_shims::skip(8) >> input_shims::le<std::uint16_t>(header.time) >>
                input_shims::le<std::uint16_t>(header.date) >>
                input_shims::le<std::uint32_t>(header.crc) >>
                input_shims::le<std::uint32_t>(header.compressedSize) >>
                input_shims::le<std::uint32_t>(header.uncompressedSize) >>
                input_shims::le<std::uint16_t>(header.nameLength) >>
                input_shims::le<std::uint16_t>(header.extraLength) >>
                input_shims::le<std::uint16_t>(header.commentLength) >> input_shims::skip(12);
        } catch (const ParseFailed&) {
            return endListing();
        }
        // The stream reads the device through its own buffer, so the device is placed by the count
        // the stream consumed, just after the fixed fields.
        m_device->seek(start + stream.tell(), FROM_BEGIN);
    }
    const std::int64_t nameStart = m_device->tell();
    std::string name;
    if (!readName(header.nameLength, name))
        return endListing();
    // Steps past the full stored name, extra field and comment, even when readName took fewer
    // bytes, and is clamped to the archive's end.
    const std::int64_t following =
        nameStart + header.nameLength + header.extraLength + header.commentLength;
    m_device->seek(std::min(following, m_archiveSize), FROM_BEGIN);
    fill(entry, header, name);
    return true;
}

bool ZipDirectory::Implementation::nextFromLocalHeaders(Entry& entry)
{
    // The search starts at the current position, which after the previous entry lies just past
    // that entry's name.
    const std::int64_t start = findSignature(LOCAL_SIGNATURE, m_device->tell(), m_archiveSize);
    if (start < 0 || start + static_cast<std::int64_t>(LOCAL_HEADER_SIZE) > m_archiveSize)
        return endListing();
    m_device->seek(start, FROM_BEGIN);
    ZipFileHeader header;
    {
        InputStream stream(*m_device, LOCAL_HEADER_SIZE, 0);
        try {
            // Skips the signature plus version, flags and method (6 bytes).
            stream >> input_shims::skip(4 + 6) >> input_shims::le<std::uint16_t>(header.time) >>
                input_shims::le<std::uint16_t>(header.date) >>
                input_shims::le<std::uint32_t>(header.crc) >>
                input_shims::le<std::uint32_t>(header.compressedSize) >>
                input_shims::le<std::uint32_t>(header.uncompressedSize) >>
                input_shims::le<std::uint16_t>(header.nameLength) >>
                input_shims::le<std::uint16_t>(header.extraLength);
        } catch (const ParseFailed&) {
            return endListing();
        }
        // Places the device just after the fixed fields, where the name begins.
        m_device->seek(start + stream.tell(), FROM_BEGIN);
    }
    std::string name;
    if (!readName(header.nameLength, name))
        return endListing();
    // The next search runs on from here, through the extra field and data.
    fill(entry, header, name);
    return true;
}

base::SharedPtr<ZipDirectory> ZipDirectory::open(base::SharedPtr<SeekableDevice> device,
                                                 ScanMethod method)
{
    base::SharedPtr<ZipDirectory> directory = base::make_shared<ZipDirectory>(device);
    // The central directory is searched for unless LOCAL_HEADERS is asked for. Failing to find one
    // throws only for CENTRAL_DIRECTORY; AUTOMATIC goes on with local headers.
    if (method != LOCAL_HEADERS && !directory->m_impl->findCentralDirectory() &&
        method == CENTRAL_DIRECTORY)
        throw ZipNoCentralDirectory(__FILE__, __LINE__);
    // The search moved the device; this goes to the directory's start, or to 0 when none was
    // found.
    directory->rewind();
    return directory;
}

ZipDirectory::ZipDirectory(base::SharedPtr<SeekableDevice> device)
    : m_impl(new Implementation(device))
{
    // The Implementation constructor left the device at the end; with m_directoryStart at 0, this
    // returns it to the start of the archive.
    m_impl->rewind();
}

ZipDirectory::~ZipDirectory() = default;

bool ZipDirectory::next(Entry& entry)
{
    // The choice is made again on every call, from whether a directory offset was set.
    return m_impl->hasCentralDirectory() ? m_impl->nextFromCentralDirectory(entry)
                                         : m_impl->nextFromLocalHeaders(entry);
}

void ZipDirectory::rewind()
{
    m_impl->rewind();
}

} // namespace io
} // namespace tamrix
