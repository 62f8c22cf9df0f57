// The three scan functions of the C interface: each checks its arguments,
// chooses the window of the file, descriptor or buffer to scan and hands
// it to the scan of one mail.
#include "libsdk/RequestHandle.h"

#include "libcodec/ClippingDevice.h"
#include "libio/IoException.h"
#include "libio/MemoryDevice.h"
#include "libio/Stat.h"
#include "libio/posix/DiskFile.h"
#include "libio/posix/DiskFilesystem.h"
#include "libsdk/ScanMail.h"

#include <cstdint>
#include <limits>
#include <new>

namespace {

using tamrix::io::File;

// The window of a file: the whole file for 0 and 0, else exactly length
// bytes from offset, which must lie within the file.
SvErrorCode scanFileWindow(SvRequest_s& request, File& file, std::uint64_t offset, std::uint64_t length)
{
    if (offset == 0 && length == 0) {
        tamrix::sdk::scanMail(request, file);
        return SV_OK;
    }
    if (offset > std::numeric_limits<std::uint64_t>::max() - length)
        return request.error.record(SV_ERROR_INVALID_ARGUMENT, "Offset or length out of range");
    tamrix::io::Stat status;
    file.fstat(status);
    if (status.size < 0 || offset + length > static_cast<std::uint64_t>(status.size))
        return request.error.record(SV_ERROR_INVALID_ARGUMENT, "Offset plus length exceed file size");
    tamrix::io::ClippingDevice window(file, static_cast<std::int64_t>(offset),
                                         static_cast<std::int64_t>(length));
    tamrix::sdk::scanMail(request, window);
    return SV_OK;
}

} // namespace

extern "C" {

SvErrorCode sv_request_scanFile(SvRequest_s* request, const char* fileName, uint64_t offset, uint64_t length)
{
    if (request == nullptr)
        return SV_ERROR_INVALID_ARGUMENT;
    if (fileName == nullptr || *fileName == '\0')
        return request->error.record(SV_ERROR_INVALID_ARGUMENT, "No file name given");
    try {
        try {
            tamrix::base::SharedPtr<File> file = tamrix::io::DiskFilesystem::instance().openFile(
                tamrix::io::Path(fileName), tamrix::io::OpenMode(tamrix::io::OPEN_READ), tamrix::io::PERM_ALL_RW);
            return scanFileWindow(*request, *file, offset, length);
        } catch (const tamrix::io::IoException& e) {
            return request->error.record(SV_ERROR_GENERIC, std::string(fileName) + ": " + e.what());
        }
    } catch (...) {
        return request->error.recordActive();
    }
}

SvErrorCode sv_request_scanFd(SvRequest_s* request, int fd, uint64_t offset, uint64_t length)
{
    if (request == nullptr)
        return SV_ERROR_INVALID_ARGUMENT;
    if (fd < 0)
        return request->error.record(SV_ERROR_INVALID_ARGUMENT, "Invalid file descriptor given");
    try {
        // Not owned: the descriptor stays open for the host.
        tamrix::io::DiskFile file(fd, tamrix::io::OpenMode(tamrix::io::OPEN_READ));
        return scanFileWindow(*request, file, offset, length);
    } catch (...) {
        return request->error.recordActive();
    }
}

SvErrorCode sv_request_scanBuffer(SvRequest_s* request, const void* buffer, uint64_t size)
{
    if (request == nullptr)
        return SV_ERROR_INVALID_ARGUMENT;
    if (buffer == nullptr)
        return request->error.record(SV_ERROR_INVALID_ARGUMENT, "No buffer given");
    try {
        if (size > std::numeric_limits<std::size_t>::max())
            return request->error.record(SV_ERROR_INVALID_ARGUMENT, "Offset or length out of range");
        tamrix::io::MemoryDevice device(buffer, static_cast<std::size_t>(size));
        tamrix::sdk::scanMail(*request, device);
        return SV_OK;
    } catch (...) {
        return request->error.recordActive();
    }
}

} // extern "C"
