/*
 * Builds the two fixed open modes, then gives read, write and a windowed read on top of the pure
 * virtual open. The window wraps a fresh read-mode device in a ClippingDevice so that only the
 * given byte range shows.
 */
#include "libmime/Store.h"

#include "libcodec/ClippingDevice.h"

namespace tamrix {
namespace mime {

namespace {

io::OpenMode readMode()
{
    io::OpenMode mode(io::OPEN_READ);
    mode.set(io::OPEN_SEEK);
    return mode;
}

io::OpenMode writeMode()
{
    io::OpenMode mode(io::OPEN_WRITE);
    mode.set(io::OPEN_SEEK);
    mode.set(io::OPEN_TRUNCATE);
    return mode;
}

} // namespace

// BitFlags are built one set call at a time, so helper functions produce these constants.
const io::OpenMode Store::READ_MODE = readMode();
const io::OpenMode Store::WRITE_MODE = writeMode();

Store::~Store() = default;

base::SharedPtr<io::SeekableDevice> Store::read()
{
    return open(READ_MODE);
}

base::SharedPtr<io::Device> Store::write()
{
    return open(WRITE_MODE);
}

base::SharedPtr<io::SeekableDevice> Store::read(long offset, long length)
{
    return base::SharedPtr<io::SeekableDevice>(new io::ClippingDevice(open(READ_MODE), offset, length));
}

} // namespace mime
} // namespace tamrix
