// The libjpeg state of one JPEG stream: the decompression record, an error
// manager that reports and jumps back, and a source manager over the
// caller's bytes. Fatal library errors longjmp back to init or decode,
// which then fail; no exception crosses libjpeg, and no frame that the jump
// leaves holds an object with a destructor.
//
// Limits: one image's decoding takes at most MAX_JPEG_MEMORY, the output
// image counted in: libjpeg gets what the image leaves of it (a progressive
// image needs its whole coefficient buffer, twice the output image for a
// gray one; beyond the limit the run fails before that buffer is taken),
// and at most MAX_JPEG_SCANS scans are read, since each scan of a progressive
// image walks the whole coefficient buffer again: some 10 ms for the two
// million blocks the memory limit allows, even for a scan of ten bytes.
// Encoders write about ten scans.
#pragma once

#include "libimage/ImageInfo.h"

#include <csetjmp>
#include <cstddef>
#include <cstdio>
#include <jpeglib.h>

namespace tamrix {
namespace image {

class ImageErrorHandler;
class JpegProcessor;

class JpegDecoderImpl {
public:
    static constexpr long MAX_JPEG_MEMORY = 256L * 1024 * 1024;
    static constexpr int MAX_JPEG_SCANS = 100;

    static bool isJpegStream(const unsigned char* data, unsigned long size);
    // Null after a report when the header cannot be read. maxMemory
    // replaces MAX_JPEG_MEMORY (tests).
    static JpegDecoderImpl* getDecoder(ImageErrorHandler& handler, const unsigned char* jpegDataStream,
                                       unsigned long jpegSize, long maxMemory = MAX_JPEG_MEMORY);

    ~JpegDecoderImpl();
    JpegDecoderImpl(const JpegDecoderImpl&) = delete;
    JpegDecoderImpl& operator=(const JpegDecoderImpl&) = delete;

    const ImageInfo& getImageInfo() const { return m_info; }
    // True when every row was delivered.
    bool decode(JpegProcessor& processor);

    struct ErrorManager {
        jpeg_error_mgr pub;
        std::jmp_buf jump;
        ImageErrorHandler* handler;
    };
    struct SourceManager {
        jpeg_source_mgr pub;
        const unsigned char* data;
        std::size_t size;
        bool started;
    };
    struct ProgressMonitor {
        jpeg_progress_mgr pub;
        ImageErrorHandler* handler;
    };

private:
    JpegDecoderImpl(ImageErrorHandler& handler, const unsigned char* data, unsigned long size, long maxMemory);
    bool init();

    ImageErrorHandler& m_handler;
    const unsigned char* m_data;
    unsigned long m_size;
    const long m_maxMemory;
    jpeg_decompress_struct m_cinfo;
    ErrorManager m_error;
    SourceManager m_source;
    ProgressMonitor m_progress;
    bool m_created;
    ImageInfo m_info;
};

} // namespace image
} // namespace tamrix
