// Lists the members of a ZIP archive held in a seekable device: name (cut
// to 1023 bytes), compressed and uncompressed size, modification time and
// whether the member is a directory. The central directory is read when an
// end record can be found near the end of the archive; otherwise, or on
// request, the local file headers are searched for one after the other
// (sizes that the writer left to a data descriptor then read as 0). Member
// data is neither read nor checked, and nothing beyond the archive's end is
// read. Damaged records end the listing; only open() with
// CENTRAL_DIRECTORY throws (ZipNoCentralDirectory); device errors pass
// through.
#pragma once

#include "libbase/SharedPtr.h"
#include "libbase/Timestamp.h"
#include "libbase/UniquePtr.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace tamrix {
namespace io {

class SeekableDevice;

class ZipDirectory {
public:
    enum EntryType {
        FILE_ENTRY = 1,
        DIRECTORY_ENTRY = 2,
    };

    enum ScanMethod {
        AUTOMATIC = 0,
        CENTRAL_DIRECTORY = 1,
        LOCAL_HEADERS = 2,
    };

    struct Entry {
        std::uint64_t compressedSize = 0;
        std::uint64_t size = 0;
        EntryType type = FILE_ENTRY;
        // 0 when the stored date cannot be represented.
        base::Timestamp time;
        std::string name;
    };

    static constexpr std::size_t MAX_NAME_LENGTH = 1023;

    // AUTOMATIC falls back to the local headers when no central directory
    // is found; the listing starts at the first member.
    static base::SharedPtr<ZipDirectory> open(base::SharedPtr<SeekableDevice> device,
                                              ScanMethod method);

    // Walks the local headers from the start of the device.
    explicit ZipDirectory(base::SharedPtr<SeekableDevice> device);
    ~ZipDirectory();
    ZipDirectory(const ZipDirectory&) = delete;
    ZipDirectory& operator=(const ZipDirectory&) = delete;

    // The next member; false at the end or at a record that cannot be read.
    bool next(Entry& entry);
    // Starts the listing again at the first member.
    void rewind();

private:
    class Implementation;

    base::UniquePtr<Implementation> m_impl;
};

} // namespace io
} // namespace tamrix
