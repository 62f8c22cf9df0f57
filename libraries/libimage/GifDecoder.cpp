/*
 * Parses a GIF stream in place, without copying: getDecoder checks the signature, parse walks the
 * header, the logical screen and the block sequence, and checkIntegrity fixes or rejects
 * dimensions and colour tables. Frames are recorded as pointers and sizes into the caller's
 * buffer, so that buffer must outlive the decoder. Pixels are decoded only when getImage is called
 * for the current page, and switchToNextPage drops that image and moves on. Every decoded frame is
 * charged against a pixel budget; getFrame passes what remains to pageFits and returns null when
 * the check fails.
 */
#include "libimage/GifDecoder.h"

#include "libdebug/Assert.h"
#include "libimage/ColorMap.h"
#include "libimage/GifIntProcessor.h"
#include "libimage/GifNonIntProcessor.h"
#include "libimage/ImageReport.h"
#include "libimage/IndexedImage.h"
#include "libimage/LzwDecoder.h"

#include <cstring>

namespace tamrix {
namespace image {

namespace {

const std::size_t GIF_SIGNATURE_SIZE = 6;
const std::size_t GIF_SCREEN_SIZE = 7;
const std::size_t GIF_DESCRIPTOR_SIZE = 9;
// Smallest stream isGifStream accepts; shorter buffers are rejected before any parsing.
const unsigned long GIF_MIN_STREAM = 40;

// Reads a little-endian 16-bit field, the way GIF stores them: the bytes 0x2C 0x01 give 300.
std::int32_t gifWord(const unsigned char* p)
{
    return static_cast<std::int32_t>(p[0] | (p[1] << 8));
}

} // namespace

// Accepts either standard signature; data must be non-null and at least GIF_MIN_STREAM bytes long.
bool GifDecoder::isGifStream(const unsigned char* data, unsigned long size)
{
    return data && size >= GIF_MIN_STREAM &&
           (std::memcmp(data, "GIF87a", GIF_SIGNATURE_SIZE) == 0 || std::memcmp(data, "GIF89a", GIF_SIGNATURE_SIZE) == 0);
}

// Returns a decoder the caller owns, or null after a report; the UniquePtr deletes any decoder
// whose parse or integrity check fails.
GifDecoder* GifDecoder::getDecoder(ImageErrorHandler& handler, const unsigned char* gifStream, unsigned long gifSize,
                                   std::uint64_t maxPixels)
{
    TAMRIX_ASSERT(gifStream && gifSize);
    if (!isGifStream(gifStream, gifSize)) {
        TAMRIX_IMAGE_REPORT(handler, ERR_HEADER, TYPE_FATAL, "not a GIF file");
        return nullptr;
    }
    base::UniquePtr<GifDecoder> decoder(new GifDecoder(handler, gifStream, gifSize, maxPixels));
    if (!decoder->parse() || !decoder->checkIntegrity())
        return nullptr;
    return decoder.release();
}

GifDecoder::GifDecoder(ImageErrorHandler& handler, const unsigned char* data, unsigned long size,
                       std::uint64_t maxPixels)
    : m_handler(handler), m_gifDataStream(data), m_end(data + size), m_curPtr(data), m_globalColorTable(nullptr),
      m_globalColorTableSize(0), m_framesParsed(0), m_currentPage(0), m_pageTried(false),
      m_maxPixels(maxPixels < MAX_DECODED_PIXELS ? maxPixels : MAX_DECODED_PIXELS), m_decodedPixels(0)
{
}

GifDecoder::~GifDecoder() = default;

bool GifDecoder::switchToNextPage()
{
    // Releases the current frame's image and clears m_pageTried, so that getImage decodes the next
    // page; past the end it returns false and leaves m_currentPage as it is.
    m_image.reset();
    m_pageTried = false;
    if (m_currentPage >= m_framesDetails.size())
        return false;
    ++m_currentPage;
    return true;
}

IndexedImage* GifDecoder::getImage()
{
    // switchToNextPage answers true once past the last frame.
    if (!m_pageTried && !m_image.get() && m_currentPage < m_framesDetails.size()) {
        // Set before decoding, so a frame that fails is tried only once; later calls return null
        // until the page changes.
        m_pageTried = true;
        m_image.reset(getFrame(m_currentPage));
    }
    return m_image.get();
}

const GifDecoder::FrameDetails& GifDecoder::getImageFrameInfo(unsigned int frameNr) const
{
    TAMRIX_ASSERT(frameNr < m_framesDetails.size());
    return m_framesDetails[frameNr];
}

bool GifDecoder::parse()
{
    // Short-circuits: each step runs only if the one before it succeeded and left m_curPtr where
    // the next one expects it.
    return parseHeader() && parseLogicalScreen() && parseData();
}

bool GifDecoder::parseHeader()
{
    TAMRIX_ASSERT(m_curPtr == m_gifDataStream);
    // isGifStream has already matched the signature in getDecoder, so its six bytes are only
    // skipped here.
    m_curPtr += GIF_SIGNATURE_SIZE;
    return true;
}

bool GifDecoder::parseLogicalScreen()
{
    if (left() < GIF_SCREEN_SIZE) {
        TAMRIX_IMAGE_REPORT(m_handler, ERR_UNEXPECTED_EOF, TYPE_FATAL);
        return false;
    }
    m_info.width = static_cast<std::uint32_t>(gifWord(m_curPtr));
    m_info.height = static_cast<std::uint32_t>(gifWord(m_curPtr + 2));
    // The output is always one byte per pixel, whatever depth the screen descriptor claims.
    m_info.bitsPerPixel = 8;
    const unsigned char flags = m_curPtr[4];
    m_curPtr += GIF_SCREEN_SIZE;
    // Without the global-table flag no palette follows here; checkColorMaps then requires local
    // tables instead.
    if (!(flags & 0x80))
        return true;
    // The low three bits n give 2^(n+1) entries: n = 3 means 16 entries, or 48 bytes.
    const int entries = 2 << (flags & 7);
    // Uses <=, so at least one byte must follow the table.
    if (left() <= static_cast<std::size_t>(3 * entries)) {
        TAMRIX_IMAGE_REPORT(m_handler, ERR_UNEXPECTED_EOF, TYPE_FATAL);
        return false;
    }
    // Points into the stream instead of copying it; getFrame reads it through
    // ColorMap::fromBuffer.
    m_globalColorTable = m_curPtr;
    m_globalColorTableSize = entries;
    m_curPtr += 3 * entries;
    return true;
}

bool GifDecoder::parseData()
{
    // Dispatches on the block introducers the GIF standard defines: 0x3B, the trailer, ends the
    // stream, 0x21 starts an extension and 0x2C an image. A damaged or unknown block stops the
    // loop without failing, so frames read before it are kept.
    for (;;) {
        if (m_curPtr >= m_end) {
            TAMRIX_IMAGE_REPORT(m_handler, ERR_UNEXPECTED_EOF, TYPE_ERROR);
            break;
        }
        const unsigned char introducer = *m_curPtr;
        if (introducer == 0x3B)
            break;
        if (introducer == 0x21) {
            ++m_curPtr;
            if (!parseExtension())
                break;
        } else if (introducer == 0x2C) {
            ++m_curPtr;
            if (!parseImage())
                break;
        } else {
            TAMRIX_IMAGE_REPORT(m_handler, ERR_UNEXPECTED_SYMBOL, TYPE_ERROR);
            break;
        }
    }
    // Counts the frames parsed here; checkIntegrity recounts after checkColorMaps may drop some.
    m_info.pageCount = m_framesParsed;
    if (m_framesParsed == 0) {
        TAMRIX_IMAGE_REPORT(m_handler, ERR_NO_FRAMES, TYPE_FATAL);
        return false;
    }
    return true;
}

bool GifDecoder::parseExtension()
{
    // An extension needs its label byte plus at least one more byte.
    if (left() <= 1) {
        m_curPtr = m_end;
        TAMRIX_IMAGE_REPORT(m_handler, ERR_UNEXPECTED_EOF, TYPE_ERROR);
        return false;
    }
    // Skips the label; the contents of an extension are not read.
    ++m_curPtr;
    skipBlock();
    return true;
}

// Steps over GIF sub-blocks, each a length byte and that many bytes, up to and past the zero
// terminator: 03 a b c 00 advances five bytes. A length running past the end, or a terminator that
// is the last byte, leaves m_curPtr at m_end with a report.
void GifDecoder::skipBlock()
{
    while (m_curPtr < m_end && *m_curPtr != 0) {
        const std::size_t length = *m_curPtr;
        if (left() <= length + 1) {
            TAMRIX_IMAGE_REPORT(m_handler, ERR_UNEXPECTED_EOF, TYPE_ERROR);
            m_curPtr = m_end;
            return;
        }
        m_curPtr += length + 1;
    }
    if (m_curPtr < m_end)
        ++m_curPtr;
    if (m_curPtr >= m_end) {
        TAMRIX_IMAGE_REPORT(m_handler, ERR_UNEXPECTED_EOF, TYPE_ERROR);
        m_curPtr = m_end;
    }
}

bool GifDecoder::parseImageDescriptor()
{
    if (left() < GIF_DESCRIPTOR_SIZE) {
        TAMRIX_IMAGE_REPORT(m_handler, ERR_UNEXPECTED_EOF, TYPE_FATAL);
        return false;
    }
    FrameDetails frame;
    frame.left = gifWord(m_curPtr);
    frame.top = gifWord(m_curPtr + 2);
    frame.width = gifWord(m_curPtr + 4);
    frame.height = gifWord(m_curPtr + 6);
    const unsigned char flags = m_curPtr[8];
    // A frame wider than the logical screen widens the screen and is moved to the left edge; the
    // height below is handled the same way.
    if (static_cast<std::uint32_t>(frame.width) > m_info.width) {
        TAMRIX_IMAGE_REPORT(m_handler, ERR_WRONG_DIMENSIONS, TYPE_ERROR);
        m_info.width = static_cast<std::uint32_t>(frame.width);
        frame.left = 0;
    }
    if (static_cast<std::uint32_t>(frame.height) > m_info.height) {
        TAMRIX_IMAGE_REPORT(m_handler, ERR_WRONG_DIMENSIONS, TYPE_ERROR);
        m_info.height = static_cast<std::uint32_t>(frame.height);
        frame.top = 0;
    }
    frame.interlaced = (flags & 0x40) != 0;
    frame.hasLocalColorTable = (flags & 0x80) != 0;
    m_curPtr += GIF_DESCRIPTOR_SIZE;
    if (frame.hasLocalColorTable) {
        const int entries = 2 << (flags & 7);
        if (left() <= static_cast<std::size_t>(3 * entries)) {
            TAMRIX_IMAGE_REPORT(m_handler, ERR_UNEXPECTED_EOF, TYPE_ERROR);
            m_curPtr = m_end;
            return false;
        }
        // Referenced in place, like the global table.
        frame.localColorTable = m_curPtr;
        frame.localColorTableSize = entries;
        m_curPtr += 3 * entries;
    }
    m_framesDetails.push_back(frame);
    return true;
}

bool GifDecoder::parseImage()
{
    if (!parseImageDescriptor())
        return false;
    // Before this frame is counted, the counter lags the descriptor list by exactly one.
    TAMRIX_ASSERT(m_framesParsed == m_framesDetails.size() - 1);
    // A descriptor with nothing after it is removed, so every kept frame has image data.
    if (m_curPtr >= m_end) {
        TAMRIX_IMAGE_REPORT(m_handler, ERR_UNEXPECTED_EOF, TYPE_ERROR);
        m_framesDetails.pop_back();
        return false;
    }
    FrameDetails& frame = m_framesDetails.back();
    // The data starts at the LZW minimum code size byte that precedes the sub-blocks, so dataSize
    // covers that byte, the sub-blocks and their terminator.
    frame.imageData = m_curPtr;
    ++m_curPtr;
    skipBlock();
    frame.dataSize = static_cast<std::uint32_t>(m_curPtr - frame.imageData);
    m_info.dataSize += frame.dataSize;
    ++m_framesParsed;
    return true;
}

bool GifDecoder::checkIntegrity()
{
    // Checked only after all descriptors, which may have enlarged a zero screen size.
    if (m_info.width == 0 || m_info.height == 0) {
        TAMRIX_IMAGE_REPORT(m_handler, ERR_WRONG_DIMENSIONS, TYPE_FATAL);
        return false;
    }
    if (!checkColorMaps())
        return false;
    checkFrameSizes();
    m_info.pageCount = static_cast<std::uint32_t>(m_framesDetails.size());
    return true;
}

bool GifDecoder::checkColorMaps()
{
    // With a global table every frame has a palette to fall back on, so none is dropped.
    if (m_globalColorTable)
        return true;
    // Without a global table only frames with their own table are kept; if some but not all are
    // dropped, an error is reported and decoding continues with the rest.
    std::vector<FrameDetails> kept;
    for (const FrameDetails& frame : m_framesDetails) {
        if (frame.hasLocalColorTable && frame.localColorTableSize > 0)
            kept.push_back(frame);
    }
    if (kept.empty()) {
        TAMRIX_IMAGE_REPORT(m_handler, ERR_NO_COLOR_MAP, TYPE_FATAL);
        return false;
    }
    if (kept.size() != m_framesDetails.size())
        TAMRIX_IMAGE_REPORT(m_handler, ERR_NO_COLOR_MAP, TYPE_ERROR);
    m_framesDetails.swap(kept);
    return true;
}

void GifDecoder::checkFrameSizes()
{
    bool changed = false;
    for (FrameDetails& frame : m_framesDetails) {
        // A zero frame dimension is taken as the full logical screen.
        if (frame.width == 0) {
            frame.width = static_cast<std::int32_t>(m_info.width);
            changed = true;
        }
        if (frame.height == 0) {
            frame.height = static_cast<std::int32_t>(m_info.height);
            changed = true;
        }
    }
    if (changed)
        TAMRIX_IMAGE_REPORT(m_handler, ERR_WRONG_DIMENSIONS, TYPE_ERROR);
}

IndexedImage* GifDecoder::getFrame(unsigned int frameNr)
{
    TAMRIX_ASSERT(frameNr < m_framesDetails.size());
    const FrameDetails& frame = m_framesDetails[frameNr];
    TAMRIX_ASSERT(frame.imageData);

    // The budget left is the clamped maximum minus the pixels of frames this decoder has already
    // decoded.
    if (!pageFits(m_handler, frame.width, frame.height, m_maxPixels - m_decodedPixels))
        return nullptr;
    // Starts empty and is filled from the frame's local table if it has one, otherwise from the
    // global table.
    base::UniquePtr<ColorMap> colorMap(new ColorMap(0));
    if (frame.hasLocalColorTable)
        colorMap->fromBuffer(frame.localColorTable, frame.localColorTableSize, ColorMap::BYTE_0, ColorMap::BYTE_1,
                             ColorMap::BYTE_2);
    else
        colorMap->fromBuffer(m_globalColorTable, m_globalColorTableSize, ColorMap::BYTE_0, ColorMap::BYTE_1,
                             ColorMap::BYTE_2);
    base::UniquePtr<IndexedImage> image(
        IndexedImage::create(m_handler, frame.width, frame.height, colorMap.get(), true));
    if (!image.get())
        return nullptr;
    // Released only after create succeeded, so a failed create leaves the map to be deleted by
    // colorMap; from here on the image holds it.
    colorMap.release();
    // Charged only once the image exists: a 300 by 200 frame uses 60000 of the budget.
    m_decodedPixels += static_cast<std::uint64_t>(frame.width) * static_cast<std::uint64_t>(frame.height);

    // The LZW reader is bounded by the start of the next frame's data, or by the stream end for
    // the last frame.
    const unsigned char* limit = frameNr + 1 < m_framesDetails.size() ? m_framesDetails[frameNr + 1].imageData : m_end;
    LzwDecoder lzw;
    // Interlaced and sequential frames use different row processors; either way the number of scan
    // lines actually decoded is stored, and the image is returned even when the data ran out
    // early.
    if (frame.interlaced) {
        GifIntProcessor processor(image->getImageData(), frame.width, frame.height);
        lzw.decode(m_handler, frame.imageData, limit, processor, frame.width);
        image->setRowOrder(IndexedImage::ROWS_GIF_INTERLACED);
        image->setNrCorrectScanLines(processor.scanLineProcessed());
    } else {
        GifNonIntProcessor processor(image->getImageData(), frame.width, frame.height);
        lzw.decode(m_handler, frame.imageData, limit, processor, frame.width);
        image->setNrCorrectScanLines(processor.scanLineProcessed());
    }
    return image.release();
}

} // namespace image
} // namespace tamrix
