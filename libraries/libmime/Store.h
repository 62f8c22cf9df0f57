// The byte store behind a MIME entity: the message as it was received (in
// memory, in a file, over a device the caller has) or bytes written anew.
// Given an open mode; produces seekable devices positioned at byte 0, a
// read-only window over a byte range, and a writer that replaces the whole
// content. Failures are the io::IoExceptions of the underlying devices and
// files; writing through a window is io::IoException "write: not supported".
#pragma once

#include "libbase/BitFlags.h"
#include "libbase/SharedPtr.h"
#include "libbase/Virtual.h"
#include "libio/Device.h"
#include "libio/OpenFlags.h"
#include "libio/SeekableDevice.h"

namespace tamrix {
namespace mime {

class Store : public base::Virtual {
public:
    // OPEN_READ and the advisory OPEN_SEEK (value 5).
    static const io::OpenMode READ_MODE;
    // OPEN_WRITE, OPEN_SEEK and OPEN_TRUNCATE (value 70).
    static const io::OpenMode WRITE_MODE;

    ~Store() override;

    // The number of bytes held.
    virtual long size() const = 0;
    // A device positioned at byte 0, opened with the flags.
    virtual base::SharedPtr<io::SeekableDevice> open(const base::BitFlags<io::OpenFlags, 32>& flags) = 0;

    // open in read mode.
    base::SharedPtr<io::SeekableDevice> read();
    // open in write mode: what is written replaces the former content.
    base::SharedPtr<io::Device> write();
    // A read-only window of length bytes from offset, positioned at its start.
    base::SharedPtr<io::SeekableDevice> read(long offset, long length);
};

} // namespace mime
} // namespace tamrix
