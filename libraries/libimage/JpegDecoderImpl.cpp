/*
 * Connects libjpeg to an in-memory stream, to the library's error reports and to its work
 * accounting. init installs the error manager before creating the decompressor, then the source
 * and progress managers, and then reads the header into ImageInfo. decode resets the progress
 * monitor, reserves the work of the output image and of any coefficient buffer, refuses a run
 * whose reserve already exceeds the limit, and then pulls rows through a JpegProcessor. Fatal
 * libjpeg errors, the scan cap and the work limit all longjmp to the setjmp of init or decode,
 * which then return false; workDone recomputes the monitor's sums after the run.
 */
#include "libimage/JpegDecoderImpl.h"

#include "libbase/UniquePtr.h"
#include "libdebug/Assert.h"
#include "libimage/ImageReport.h"
#include "libimage/IndexedImageDecoder.h"
#include "libimage/JpegProcessor.h"

#include <cstring>
#include <jerror.h>

namespace tamrix {
namespace image {

namespace {

// Fed to libjpeg whenever the caller's bytes run out; it has static storage, so libjpeg may keep
// pointing at it after the fill callback returns.
const JOCTET fakeJpegEOI[2] = {0xFF, JPEG_EOI};

// Codes other than the three listed become a generic decoder error.
ImgErr::ErrorId jpegErrorId(int code)
{
    switch (code) {
    case JERR_INPUT_EOF:
        return ImgErr::ERR_UNEXPECTED_EOF;
    case JERR_NO_IMAGE:
        return ImgErr::ERR_HEADER;
    case JERR_OUT_OF_MEMORY:
        return ImgErr::ERR_OUT_OF_MEMORY;
    default:
        return ImgErr::ERR_DECODER;
    }
}

// The cast holds because pub is ErrorManager's first member, so libjpeg's err pointer is the
// manager's own address.
void jpegReport(j_common_ptr cinfo, ImgErr::ErrorType type)
{
    char text[JMSG_LENGTH_MAX];
    (*cinfo->err->format_message)(cinfo, text);
    JpegDecoderImpl::ErrorManager* manager = reinterpret_cast<JpegDecoderImpl::ErrorManager*>(cinfo->err);
    reportImageError(*manager->handler, jpegErrorId(cinfo->err->msg_code), type, __FILE__, __LINE__, text);
}

// Jumps to whichever setjmp ran last, in init or decode, so libjpeg must only be driven from
// inside those two calls.
void jpegErrorExit(j_common_ptr cinfo)
{
    jpegReport(cinfo, ImgErr::TYPE_FATAL);
    std::longjmp(reinterpret_cast<JpegDecoderImpl::ErrorManager*>(cinfo->err)->jump, 1);
}

// Warnings, the cut-short-stream one from jpegFillInputBuffer among them, are reported as
// non-fatal and decoding goes on.
void jpegOutputMessage(j_common_ptr cinfo)
{
    jpegReport(cinfo, ImgErr::TYPE_WARNING);
}

// The work of one row of blocks (an iMCU row) of the current scan: a scan
// of one component reads v_samp_factor rows of its blocks there, one block
// to an MCU; an interleaved scan one row of MCUs.
std::uint64_t scanRowWork(const jpeg_decompress_struct* cinfo)
{
    // Example: MCUs_per_row 250 and an interleaved scan of 6 blocks per MCU give 1500 blocks, so
    // 4500 Huffman work; with restart_interval 1 add 250 restarts times 6, for 6000. A
    // single-component scan with v_samp_factor 2 reads 500 one-block MCUs per row.
    const std::uint64_t mcuRows =
        cinfo->comps_in_scan == 1 ? static_cast<std::uint64_t>(cinfo->cur_comp_info[0]->v_samp_factor) : 1;
    const std::uint64_t mcus = static_cast<std::uint64_t>(cinfo->MCUs_per_row) * mcuRows;
    const std::uint64_t blocks = mcus * static_cast<std::uint64_t>(cinfo->blocks_in_MCU);
    std::uint64_t work =
        blocks * (cinfo->arith_code ? JpegDecoderImpl::ARITH_BLOCK_WORK : JpegDecoderImpl::BLOCK_WORK);
    if (cinfo->restart_interval) {
        // Rounded up: 250 MCUs with an interval of 100 give 3 restarts.
        const std::uint64_t restarts = (mcus + cinfo->restart_interval - 1) / cinfo->restart_interval;
        work += restarts * (cinfo->arith_code ? JpegDecoderImpl::ARITH_RESTART_WORK : JpegDecoderImpl::RESTART_WORK);
    }
    return work;
}

// Counts the rows of blocks read since the last call: libjpeg reads one
// row of one scan between two calls of the monitor, and a scan left for
// the next one was read to its end (libjpeg fills a scan short of data).
void countScanWork(const jpeg_decompress_struct* cinfo, JpegDecoderImpl::ProgressMonitor& monitor)
{
    // A new scan number first charges the previous scan's remaining rows, since libjpeg reads it
    // to its end; scan 0 means none counted yet. Example: 100 rows in all, the last scan left at
    // row 40 with rowWork 4500, adds 60 times 4500, that is 270000.
    if (cinfo->input_scan_number != monitor.scan) {
        if (monitor.scan && cinfo->total_iMCU_rows > monitor.row)
            monitor.scanWork += (cinfo->total_iMCU_rows - monitor.row) * monitor.rowWork;
        monitor.scan = cinfo->input_scan_number;
        monitor.row = 0;
        monitor.rowWork = scanRowWork(cinfo);
    }
    // Only rows the input has advanced past are charged, so repeated calls at the same row add
    // nothing.
    if (cinfo->input_iMCU_row > monitor.row) {
        monitor.scanWork += (cinfo->input_iMCU_row - monitor.row) * monitor.rowWork;
        monitor.row = cinfo->input_iMCU_row;
    }
}

// The first visit of each block is already paid for by the pixel reserve; work below covered
// counts as 0 instead of wrapping round.
std::uint64_t excessScanWork(const JpegDecoderImpl::ProgressMonitor& monitor)
{
    return monitor.scanWork > monitor.covered ? monitor.scanWork - monitor.covered : 0;
}

void jpegProgressMonitor(j_common_ptr cinfo)
{
    j_decompress_ptr dinfo = reinterpret_cast<j_decompress_ptr>(cinfo);
    JpegDecoderImpl::ProgressMonitor* monitor = reinterpret_cast<JpegDecoderImpl::ProgressMonitor*>(cinfo->progress);
    // Checked before the started test, so the scan cap holds even while work counting is off.
    if (dinfo->input_scan_number > JpegDecoderImpl::MAX_JPEG_SCANS) {
        TAMRIX_IMAGE_REPORT(*monitor->handler, ERR_DECODER, TYPE_FATAL, "too many scans");
        std::longjmp(reinterpret_cast<JpegDecoderImpl::ErrorManager*>(cinfo->err)->jump, 1);
    }
    // started stays false until decode has set reserved and covered, so no scan work is counted
    // against unset values.
    if (!monitor->started)
        return;
    countScanWork(dinfo, *monitor);
    // A scan is read to its end whatever its data: one that would end past
    // the limit is not begun, or not read further.
    JpegDecoderImpl::ProgressMonitor atScanEnd = *monitor;
    // The projection is made on a copy and leaves the monitor's own counters as they were.
    // Example: limit 1000000, reserved 600000, covered 300000, scanWork 500000 with 20 rows left
    // at 10000 each: projected 700000, excess 400000, total exactly the limit, so the run goes on.
    if (dinfo->total_iMCU_rows > atScanEnd.row)
        atScanEnd.scanWork += (dinfo->total_iMCU_rows - atScanEnd.row) * atScanEnd.rowWork;
    if (monitor->reserved + excessScanWork(atScanEnd) <= monitor->limit)
        return;
    // Set before the jump so overWorkLimit can tell a work stop from other failures after decode
    // returns false.
    monitor->overLimit = true;
    TAMRIX_IMAGE_REPORT(*monitor->handler, ERR_DECODER, TYPE_FATAL, "over the work limit");
    std::longjmp(reinterpret_cast<JpegDecoderImpl::ErrorManager*>(cinfo->err)->jump, 1);
}

void jpegInitSource(j_decompress_ptr cinfo)
{
    // Makes the next fill hand libjpeg the stream again from its start.
    reinterpret_cast<JpegDecoderImpl::SourceManager*>(cinfo->src)->started = false;
}

boolean jpegFillInputBuffer(j_decompress_ptr cinfo)
{
    JpegDecoderImpl::SourceManager* source = reinterpret_cast<JpegDecoderImpl::SourceManager*>(cinfo->src);
    // The first fill hands libjpeg the caller's whole stream as one buffer, without copying it.
    if (!source->started) {
        source->pub.next_input_byte = source->data;
        source->pub.bytes_in_buffer = source->size;
        source->started = true;
        return TRUE;
    }
    // The stream is exhausted: an end-of-image marker lets libjpeg finish
    // the image from what it has, to its full height.
    WARNMS(cinfo, JWRN_JPEG_EOF);
    // Each later request gets the end marker again, with a fresh warning each time.
    source->pub.next_input_byte = fakeJpegEOI;
    source->pub.bytes_in_buffer = sizeof fakeJpegEOI;
    return TRUE;
}

void jpegSkipInputData(j_decompress_ptr cinfo, long count)
{
    JpegDecoderImpl::SourceManager* source = reinterpret_cast<JpegDecoderImpl::SourceManager*>(cinfo->src);
    // Nonpositive counts are ignored.
    if (count <= 0)
        return;
    if (!source->started)
        jpegFillInputBuffer(cinfo);
    // Clamped to what is left; a skip past the end empties the buffer, and the next read gets the
    // end marker.
    const std::size_t skip =
        static_cast<std::size_t>(count) < source->pub.bytes_in_buffer ? static_cast<std::size_t>(count)
                                                                      : source->pub.bytes_in_buffer;
    source->pub.next_input_byte += skip;
    source->pub.bytes_in_buffer -= skip;
}

// Nothing to release: the bytes belong to the caller.
void jpegTermSource(j_decompress_ptr) {}

} // namespace

bool JpegDecoderImpl::isJpegStream(const unsigned char* data, unsigned long size)
{
    // Needs at least 40 bytes and the start-of-image marker followed by a 0xFF; null data gives
    // false.
    return size >= 40 && data && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF;
}

JpegDecoderImpl* JpegDecoderImpl::getDecoder(ImageErrorHandler& handler, const unsigned char* jpegDataStream,
                                             unsigned long jpegSize, long maxMemory)
{
    TAMRIX_ASSERT(jpegDataStream && jpegSize);
    base::UniquePtr<JpegDecoderImpl> impl(new JpegDecoderImpl(handler, jpegDataStream, jpegSize, maxMemory));
    // Until init succeeds the decoder is held by UniquePtr, so a header failure deletes it and
    // with it any libjpeg state created.
    if (!impl->init())
        return nullptr;
    return impl.release();
}

JpegDecoderImpl::JpegDecoderImpl(ImageErrorHandler& handler, const unsigned char* data, unsigned long size,
                                 long maxMemory)
    : m_handler(handler), m_data(data), m_size(size), m_maxMemory(maxMemory), m_bufferWork(0), m_created(false)
{
    // Zeroed records keep every callback pointer null until init sets it.
    std::memset(&m_cinfo, 0, sizeof m_cinfo);
    std::memset(&m_error, 0, sizeof m_error);
    std::memset(&m_source, 0, sizeof m_source);
    std::memset(&m_progress, 0, sizeof m_progress);
}

JpegDecoderImpl::~JpegDecoderImpl()
{
    // Skips the destroy when jpeg_create_decompress never ran.
    if (m_created)
        jpeg_destroy_decompress(&m_cinfo);
}

bool JpegDecoderImpl::init()
{
    // The error manager comes first: creation itself may fail.
    m_cinfo.err = jpeg_std_error(&m_error.pub);
    m_error.pub.error_exit = jpegErrorExit;
    m_error.pub.output_message = jpegOutputMessage;
    m_error.handler = &m_handler;
    // Any fatal error in creation, setup or header reading lands here and init fails.
    if (setjmp(m_error.jump))
        return false;
    jpeg_create_decompress(&m_cinfo);
    m_created = true;
    // decode lowers this later by the size of the output image.
    m_cinfo.mem->max_memory_to_use = m_maxMemory;

    m_source.pub.init_source = jpegInitSource;
    m_source.pub.fill_input_buffer = jpegFillInputBuffer;
    m_source.pub.skip_input_data = jpegSkipInputData;
    m_source.pub.resync_to_restart = jpeg_resync_to_restart;
    m_source.pub.term_source = jpegTermSource;
    m_source.pub.next_input_byte = nullptr;
    m_source.pub.bytes_in_buffer = 0;
    m_source.data = m_data;
    m_source.size = m_size;
    m_source.started = false;
    m_cinfo.src = &m_source.pub;

    m_progress.pub.progress_monitor = jpegProgressMonitor;
    m_progress.handler = &m_handler;
    m_cinfo.progress = &m_progress.pub;

    // TRUE demands an image, so a stream holding only tables raises JERR_NO_IMAGE, reported as a
    // header error before the jump.
    jpeg_read_header(&m_cinfo, TRUE);

    m_info.pageCount = 1;
    m_info.width = m_cinfo.image_width;
    m_info.height = m_cinfo.image_height;
    // 8 bits per component: 24 for three components, 32 for CMYK.
    m_info.bitsPerPixel = static_cast<std::uint32_t>(m_cinfo.num_components) * 8;
    m_info.isGrayscale = m_cinfo.num_components == 1 && m_cinfo.jpeg_color_space == JCS_GRAYSCALE;
    // Truncated to 32 bits.
    m_info.dataSize = static_cast<std::uint32_t>(m_size);
    m_info.interlaced = false;
    return true;
}

std::uint64_t JpegDecoderImpl::coefficientBlocks() const
{
    std::uint64_t blocks = 0;
    for (int ci = 0; ci < m_cinfo.num_components; ++ci) {
        const jpeg_component_info& component = m_cinfo.comp_info[ci];
        const std::uint64_t h = static_cast<std::uint64_t>(component.h_samp_factor);
        const std::uint64_t v = static_cast<std::uint64_t>(component.v_samp_factor);
        // Each count is rounded up to whole multiples of the sampling factor. Example: 251 blocks
        // wide with h 2 gives 252; 125 high with v 2 gives 126.
        blocks += (component.width_in_blocks + h - 1) / h * h * ((component.height_in_blocks + v - 1) / v * v);
    }
    return blocks;
}

bool JpegDecoderImpl::decode(JpegProcessor& processor, std::uint64_t maxWork)
{
    // Every counter is reset, so a second run does not inherit the last one's counts or its
    // overLimit.
    m_progress.limit = maxWork;
    m_progress.reserved = 0;
    m_progress.covered = 0;
    m_progress.scanWork = 0;
    m_progress.scan = 0;
    m_progress.row = 0;
    m_progress.rowWork = 0;
    m_progress.started = false;
    m_progress.overLimit = false;
    m_bufferWork = 0;
    // This setjmp replaces init's target; the jump buffer refers to this frame only while decode
    // runs.
    if (setjmp(m_error.jump))
        return false;
    // Every processor's output is one byte a pixel of the full size.
    const std::uint64_t imageBytes =
        static_cast<std::uint64_t>(m_cinfo.image_width) * static_cast<std::uint64_t>(m_cinfo.image_height);
    // The one-byte-a-pixel output must fit strictly under maxMemory; a 2000 x 2000 image takes
    // 4000000 bytes, and libjpeg gets the rest.
    if (imageBytes >= static_cast<std::uint64_t>(m_maxMemory)) {
        TAMRIX_IMAGE_REPORT(m_handler, ERR_OUT_OF_MEMORY, TYPE_FATAL, "image over the memory limit");
        return false;
    }
    m_cinfo.mem->max_memory_to_use = m_maxMemory - static_cast<long>(imageBytes);
    // Can longjmp from libjpeg's allocator, landing at the setjmp above.
    if (!processor.setDecompressParams(&m_cinfo))
        return false;
    const std::uint64_t blocks = coefficientBlocks();
    // Only multi-scan images keep a whole coefficient buffer. Example: a gray 2000 x 2000 image
    // has 62500 blocks, so 10000000 work.
    m_bufferWork = jpeg_has_multiple_scans(&m_cinfo) ? blocks * COEFFICIENT_BLOCK_WORK : 0;
    m_progress.reserved = imageBytes * IndexedImageDecoder::PIXEL_WORK + m_bufferWork;
    // One Huffman visit of each block, 187500 for those 62500 blocks, is charged through the
    // pixels.
    m_progress.covered = blocks * (m_cinfo.arith_code ? ARITH_BLOCK_WORK : BLOCK_WORK);
    // A refusal before any row still sets overLimit, so the caller treats it as a work stop.
    if (m_progress.reserved > maxWork) {
        m_progress.overLimit = true;
        TAMRIX_IMAGE_REPORT(m_handler, ERR_DECODER, TYPE_FATAL, "over the work limit");
        return false;
    }
    // From here on the progress monitor counts scan work.
    m_progress.started = true;
    jpeg_start_decompress(&m_cinfo);
    JSAMPARRAY row = processor.getFirstScanline();
    while (m_cinfo.output_scanline < m_cinfo.output_height) {
        // A null row array from the processor ends the run, keeping the rows already delivered.
        if (!row)
            return false;
        jpeg_read_scanlines(&m_cinfo, row, 1);
        row = processor.getNextScanline(row);
    }
    return true;
}

std::uint64_t JpegDecoderImpl::workDone() const
{
    // A run that never started reports no work.
    if (!m_progress.started)
        return 0;
    // The rows read since the monitor's last call; it is not called after
    // the last one.
    ProgressMonitor monitor = m_progress;
    // Counts on a copy, so calling workDone leaves the monitor unchanged.
    countScanWork(&m_cinfo, monitor);
    // The pixel work counts only the rows actually output, in place of the reserve taken for the
    // full image.
    return m_bufferWork + excessScanWork(monitor) +
           static_cast<std::uint64_t>(m_cinfo.output_scanline) * m_cinfo.output_width * IndexedImageDecoder::PIXEL_WORK;
}

} // namespace image
} // namespace tamrix
