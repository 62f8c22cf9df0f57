// The variable-length-code LZW decompression of GIF image data, writing
// rows through a ScanlineProcessor. All tables lie inside the object, so
// decoding allocates nothing per code: codes are at most MAX_LZW_BITS wide,
// the table holds at most 4096 entries and a string expands on a stack of
// the same bound, so a crafted code stream can cost no more than its own
// length in steps of at most 4097 bytes each.
#pragma once

#include "libbase/Virtual.h"

#include <cstdint>

namespace tamrix {
namespace image {

class ImageErrorHandler;

class LzwDecoder {
public:
    static constexpr int MAX_LZW_BITS = 12;

    class ScanlineProcessor : public base::Virtual {
    public:
        virtual unsigned char* getFirstScanline() = 0;
        // Called when row is full: the next row to fill, or null when the
        // image is complete.
        virtual unsigned char* getNextScanline(unsigned char* row) = 0;
        virtual int scanLineProcessed() const = 0;
    };

    LzwDecoder();

    // src points at the minimum code size byte; true when the data ended
    // properly. Rows written before a failure stay.
    bool decode(ImageErrorHandler& handler, const unsigned char* src, const unsigned char* srcLimit,
                ScanlineProcessor& processor, int scanlineWidth);

private:
    static constexpr int TABLE_SIZE = 4097;

    bool initLZW(unsigned char dataSize);
    // Returns false on failure.
    bool decodeBlock(const unsigned char* bytes, int count);
    bool handleCode(int code);
    void resetTable();
    // Writes one pixel and moves to the next row when the row is full.
    void writePixel(unsigned char pixel);

    ImageErrorHandler* m_handler;
    int m_dataSize;
    int m_codeSize;
    int m_codeMask;
    int m_clearCode;
    int m_endCode;
    int m_nextEntry;
    int m_prevCode;
    int m_firstChar;
    std::uint16_t m_prefix[TABLE_SIZE];
    unsigned char m_suffix[TABLE_SIZE];
    unsigned char m_stack[TABLE_SIZE];
    int m_stackTop;
    std::uint32_t m_bitBuffer;
    int m_bitCount;
    int m_scanlineWidth;
    unsigned char* m_dstScanline;
    unsigned char* m_dstEnd;
    unsigned char* m_dstPtr;
    ScanlineProcessor* m_processor;
    // Set once the processor has no further row.
    bool m_complete;
};

} // namespace image
} // namespace tamrix
