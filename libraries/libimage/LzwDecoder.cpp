/*
 * Decodes a variable-width LZW code stream from length-prefixed sub-blocks into scanlines supplied
 * by a ScanlineProcessor. decode takes the first byte as the data size, then feeds each sub-block
 * to decodeBlock, which pulls codes least significant bit first out of a bit buffer and passes
 * them to handleCode. handleCode expands each code through the prefix and suffix tables onto a
 * stack and writes the pixels in order through writePixel, which asks the processor for the next
 * scanline whenever one fills. A null scanline marks the image complete; after that only the end
 * and clear codes are accepted.
 */
#include "libimage/LzwDecoder.h"

#include "libdebug/Assert.h"
#include "libimage/ImageReport.h"

namespace tamrix {
namespace image {

LzwDecoder::LzwDecoder()
    : m_handler(nullptr), m_dataSize(0), m_codeSize(0), m_codeMask(0), m_clearCode(0), m_endCode(0), m_nextEntry(0),
      m_prevCode(-1), m_firstChar(0), m_prefix(), m_suffix(), m_stack(), m_stackTop(0), m_bitBuffer(0), m_bitCount(0),
      m_scanlineWidth(0), m_dstScanline(nullptr), m_dstEnd(nullptr), m_dstPtr(nullptr), m_processor(nullptr),
      m_complete(false)
{
}

bool LzwDecoder::decode(ImageErrorHandler& handler, const unsigned char* src, const unsigned char* srcLimit,
                        ScanlineProcessor& processor, int scanlineWidth)
{
    TAMRIX_ASSERT(src && srcLimit > src);
    TAMRIX_ASSERT(scanlineWidth);
    m_handler = &handler;
    m_processor = &processor;
    m_scanlineWidth = scanlineWidth;
    m_dstScanline = processor.getFirstScanline();
    TAMRIX_ASSERT(m_dstScanline);
    m_dstEnd = m_dstScanline + scanlineWidth;
    m_dstPtr = m_dstScanline;
    m_complete = false;

    if (!initLZW(*src))
        return false;
    const unsigned char* p = src + 1;
    // A missing sub-block length byte counts as an early end of data.
    if (p >= srcLimit) {
        TAMRIX_IMAGE_REPORT(handler, ERR_UNEXPECTED_EOF, TYPE_ERROR);
        return false;
    }
    for (;;) {
        const int length = *p++;
        // A zero-length sub-block ends the data with success, whether or not the image is
        // complete.
        if (length == 0)
            return true;
        if (srcLimit - p < length) {
            TAMRIX_IMAGE_REPORT(handler, ERR_UNEXPECTED_EOF, TYPE_ERROR);
            return false;
        }
        if (!decodeBlock(p, length))
            return false;
        p += length;
        // Every sub-block must be followed by at least one more length byte.
        if (p >= srcLimit) {
            TAMRIX_IMAGE_REPORT(handler, ERR_UNEXPECTED_EOF, TYPE_ERROR);
            return false;
        }
    }
}

bool LzwDecoder::initLZW(unsigned char dataSize)
{
    // Example: data size 8 gives clear code 256, end code 257, first free entry 258 and 9-bit
    // codes.
    if (dataSize >= MAX_LZW_BITS) {
        TAMRIX_IMAGE_REPORT(*m_handler, ERR_HEADER, TYPE_ERROR, "m_dataSize >= MAX_LZW_BITS");
        return false;
    }
    m_dataSize = dataSize;
    m_clearCode = 1 << m_dataSize;
    m_endCode = m_clearCode + 1;
    resetTable();
    // Each root code's suffix is its low byte; the entries above are overwritten as they are
    // built.
    for (int i = 0; i < TABLE_SIZE; ++i) {
        m_suffix[i] = static_cast<unsigned char>(i & 0xFF);
        m_prefix[i] = 0;
    }
    m_bitBuffer = 0;
    m_bitCount = 0;
    m_stackTop = 0;
    return true;
}

void LzwDecoder::resetTable()
{
    // prevCode -1 makes the next code a first code, which adds no entry.
    m_nextEntry = m_clearCode + 2;
    m_codeSize = m_dataSize + 1;
    m_codeMask = (1 << m_codeSize) - 1;
    m_prevCode = -1;
}

void LzwDecoder::writePixel(unsigned char pixel)
{
    *m_dstPtr++ = pixel;
    if (m_dstPtr < m_dstEnd)
        return;
    unsigned char* next = m_processor->getNextScanline(m_dstScanline);
    // A null scanline means the image is complete.
    if (!next) {
        m_complete = true;
        m_dstScanline = m_dstEnd = m_dstPtr = nullptr;
        return;
    }
    m_dstScanline = next;
    m_dstEnd = next + m_scanlineWidth;
    m_dstPtr = next;
}

bool LzwDecoder::decodeBlock(const unsigned char* bytes, int count)
{
    for (int i = 0; i < count; ++i) {
        // New bits go above those held and codes come off the low end. Example: with 9-bit codes,
        // bytes 0x00 then 0x01 give 0x100, that is 256, the clear code for data size 8.
        m_bitBuffer |= static_cast<std::uint32_t>(bytes[i]) << m_bitCount;
        m_bitCount += 8;
        while (m_bitCount >= m_codeSize) {
            const int code = static_cast<int>(m_bitBuffer & static_cast<std::uint32_t>(m_codeMask));
            m_bitBuffer >>= m_codeSize;
            m_bitCount -= m_codeSize;
            // The end code succeeds only once the image is complete; before that it is an early
            // end.
            if (code == m_endCode) {
                if (m_complete)
                    return true;
                TAMRIX_IMAGE_REPORT(*m_handler, ERR_UNEXPECTED_EOF, TYPE_ERROR);
                return false;
            }
            if (!handleCode(code))
                return false;
        }
    }
    return true;
}

bool LzwDecoder::handleCode(int code)
{
    if (code == m_clearCode) {
        resetTable();
        return true;
    }
    // Once the image is complete, any code other than clear or end is superfluous.
    if (m_complete) {
        TAMRIX_IMAGE_REPORT(*m_handler, ERR_SUPERFLUOUS_DATA, TYPE_ERROR);
        return false;
    }
    // A first code is output as its own byte and adds no table entry.
    if (m_prevCode == -1) {
        m_firstChar = code;
        m_prevCode = code;
        writePixel(m_suffix[code]);
        // A first code that completes the image leaves nothing to expect.
        return !m_complete;
    }
    int cur = code;
    // A code not yet in the table stands for the previous string plus its first byte; that byte is
    // pushed first, so it comes out last.
    if (code >= m_nextEntry) {
        m_stack[m_stackTop++] = static_cast<unsigned char>(m_firstChar);
        cur = m_prevCode;
        if (m_stackTop >= TABLE_SIZE) {
            TAMRIX_IMAGE_REPORT(*m_handler, ERR_BUFFER_OVERFLOW, TYPE_ERROR);
            return false;
        }
    }
    // Follows prefixes down to a root below the clear code, pushing suffixes; an entry that is its
    // own prefix would loop forever and fails.
    while (cur >= m_clearCode) {
        if (cur > TABLE_SIZE - 1 || m_stackTop >= TABLE_SIZE) {
            TAMRIX_IMAGE_REPORT(*m_handler, ERR_BUFFER_OVERFLOW, TYPE_ERROR);
            return false;
        }
        if (m_prefix[cur] == cur) {
            TAMRIX_IMAGE_REPORT(*m_handler, ERR_DECODER, TYPE_ERROR);
            return false;
        }
        m_stack[m_stackTop++] = m_suffix[cur];
        cur = m_prefix[cur];
    }
    if (m_stackTop >= TABLE_SIZE) {
        TAMRIX_IMAGE_REPORT(*m_handler, ERR_BUFFER_OVERFLOW, TYPE_ERROR);
        return false;
    }
    // The root's byte is the first byte of the expanded string.
    m_firstChar = m_suffix[cur];
    m_stack[m_stackTop++] = static_cast<unsigned char>(m_firstChar);
    // The new entry is the previous string plus this string's first byte. Code width grows when
    // the next entry reaches a power of two: at 9 bits, 512 & 511 is 0, giving 10 bits; entries
    // and width stop at 4096.
    if (m_nextEntry < 4096) {
        m_prefix[m_nextEntry] = static_cast<std::uint16_t>(m_prevCode);
        m_suffix[m_nextEntry] = static_cast<unsigned char>(m_firstChar);
        ++m_nextEntry;
        if ((m_nextEntry & m_codeMask) == 0 && m_nextEntry < 4096) {
            ++m_codeSize;
            m_codeMask = m_codeMask * 2 + 1;
        }
    }
    m_prevCode = code;
    while (m_stackTop > 0) {
        writePixel(m_stack[--m_stackTop]);
        // Completing the image with pixels still on the stack is an error.
        if (m_complete && m_stackTop > 0) {
            TAMRIX_IMAGE_REPORT(*m_handler, ERR_BUFFER_OVERFLOW, TYPE_ERROR);
            return false;
        }
    }
    return true;
}

} // namespace image
} // namespace tamrix
