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
// and at most MAX_JPEG_SCANS scans are read. Encoders write about ten.
//
// Work: a decoding run may do at most the work its caller allows, counted
// in IndexedImageDecoder's units (about 3 ns each). A few hundred bytes
// of header and scan markers can make libjpeg walk millions of blocks per
// scan (a scan without data still visits every block of its components),
// resynchronise after every block (a restart interval of one with no
// markers in the data) and keep a coefficient buffer that the output pass
// reads back whole, so each of these is charged by what it really costs.
// The weights are CPU times measured with the system's libjpeg-turbo over
// a 2000 x 2000 image, against the 2.5 to 3 ns a pixel of a small ordinary
// image costs (a large one's fresh memory costs several times more, so
// the crafted work is overcharged rather than undercharged):
//   - the output image: PIXEL_WORK a pixel (its walk into the similarity
//     code included), reserved before decoding starts;
//   - a coefficient buffer (progressive or multi-scan images):
//     COEFFICIENT_BLOCK_WORK a block (about 480 ns), also reserved; its 128
//     bytes are zeroed, filled by the scans and read again, with
//     smoothing, by the output pass;
//   - each block a scan visits: BLOCK_WORK (Huffman, about 8 ns) or
//     ARITH_BLOCK_WORK (about 35 ns); one visit per block is covered by the
//     pixels, as in an ordinary baseline image;
//   - each restart: RESTART_WORK (Huffman, 5 to 25 ns) or
//     ARITH_RESTART_WORK (about 77 ns: the decoder also clears its
//     statistics).
// The scans' work is counted by libjpeg's progress monitor, once per row
// of blocks; libjpeg reads every scan to its end, so a run is stopped as
// soon as its current scan would end past the limit, before any of a
// baseline image's rows when its one scan would.
#pragma once

#include "libimage/ImageInfo.h"

#include <csetjmp>
#include <cstddef>
#include <cstdint>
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
    static constexpr std::uint64_t COEFFICIENT_BLOCK_WORK = 160;
    static constexpr std::uint64_t BLOCK_WORK = 3;
    static constexpr std::uint64_t ARITH_BLOCK_WORK = 12;
    static constexpr std::uint64_t RESTART_WORK = 6;
    static constexpr std::uint64_t ARITH_RESTART_WORK = 26;

    static bool isJpegStream(const unsigned char* data, unsigned long size);
    // Null after a report when the header cannot be read. maxMemory
    // replaces MAX_JPEG_MEMORY (tests).
    static JpegDecoderImpl* getDecoder(ImageErrorHandler& handler, const unsigned char* jpegDataStream,
                                       unsigned long jpegSize, long maxMemory = MAX_JPEG_MEMORY);

    ~JpegDecoderImpl();
    JpegDecoderImpl(const JpegDecoderImpl&) = delete;
    JpegDecoderImpl& operator=(const JpegDecoderImpl&) = delete;

    const ImageInfo& getImageInfo() const { return m_info; }
    // True when every row was delivered. The run stops, after a report,
    // before it does more than maxWork.
    bool decode(JpegProcessor& processor, std::uint64_t maxWork);
    // The work of the last run, the rows delivered counted in.
    std::uint64_t workDone() const;
    // The last run was refused or stopped for its work limit.
    bool overWorkLimit() const { return m_progress.overLimit; }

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
        std::uint64_t limit;
        // The output image and the coefficient buffer.
        std::uint64_t reserved;
        // The scans' work covered by the pixels.
        std::uint64_t covered;
        std::uint64_t scanWork;
        // Where the scans' work was last counted, and what a row of blocks
        // of that scan costs.
        int scan;
        JDIMENSION row;
        std::uint64_t rowWork;
        bool started;
        bool overLimit;
    };

private:
    JpegDecoderImpl(ImageErrorHandler& handler, const unsigned char* data, unsigned long size, long maxMemory);
    bool init();
    // Blocks of all components, as the coefficient buffer holds them.
    std::uint64_t coefficientBlocks() const;

    ImageErrorHandler& m_handler;
    const unsigned char* m_data;
    unsigned long m_size;
    const long m_maxMemory;
    jpeg_decompress_struct m_cinfo;
    ErrorManager m_error;
    SourceManager m_source;
    ProgressMonitor m_progress;
    // The coefficient buffer's part of the last run's work.
    std::uint64_t m_bufferWork;
    bool m_created;
    ImageInfo m_info;
};

} // namespace image
} // namespace tamrix
