// GIF87a/GIF89a, every frame one page. Creation walks the block headers
// once (no pixel data is touched) and keeps each complete frame's
// descriptor; a frame's pixels are decoded with a fresh LzwDecoder only
// when its page is asked for, as an image of the frame's own size with its
// colour table. Extensions are skipped unread: transparency, delays and
// disposal play no part. Frames read before damage stay usable.
//
// Limits: no frame over Image::MAX_WIDTH x MAX_HEIGHT, and at most
// MAX_DECODED_PIXELS (or the caller's lower maxPixels) over all frames,
// each checked from the descriptor before its pixels are allocated; a
// frame past the budget has no image.
#pragma once

#include "libbase/UniquePtr.h"
#include "libimage/ImageInfo.h"
#include "libimage/IndexedImageDecoder.h"

#include <cstdint>
#include <vector>

namespace tamrix {
namespace image {

class GifDecoder : public IndexedImageDecoder {
public:
    struct FrameDetails {
        std::int32_t width = 0;
        std::int32_t height = 0;
        std::int32_t left = 0;
        std::int32_t top = 0;
        bool hasLocalColorTable = false;
        std::uint32_t dataSize = 0;
        int localColorTableSize = 0;
        const unsigned char* localColorTable = nullptr;
        // The frame's LZW minimum code size byte.
        const unsigned char* imageData = nullptr;
        bool interlaced = false;
    };

    static bool isGifStream(const unsigned char* data, unsigned long size);
    // Null after a report: no signature ("not a GIF file"), a cut screen
    // descriptor, no complete frame, no colour table or a zero screen.
    static GifDecoder* getDecoder(ImageErrorHandler& handler, const unsigned char* gifStream, unsigned long gifSize,
                                  std::uint64_t maxPixels = MAX_DECODED_PIXELS);

    ~GifDecoder() override;

    // IndexedImageDecoder
    ImageType getImageType() const override { return IMAGE_GIF; }
    const ImageInfo* getImageInfo() const override { return &m_info; }
    bool switchToNextPage() override;
    IndexedImage* getImage() override;

    const FrameDetails& getImageFrameInfo(unsigned int frameNr) const;
    // A new image the caller owns, or null (too large, over the budget).
    IndexedImage* getFrame(unsigned int frameNr);

private:
    GifDecoder(ImageErrorHandler& handler, const unsigned char* data, unsigned long size, std::uint64_t maxPixels);

    bool parse();
    bool parseHeader();
    bool parseLogicalScreen();
    bool parseData();
    bool parseExtension();
    bool parseImage();
    bool parseImageDescriptor();
    void skipBlock();
    bool checkIntegrity();
    bool checkColorMaps();
    void checkFrameSizes();
    std::size_t left() const { return static_cast<std::size_t>(m_end - m_curPtr); }

    ImageErrorHandler& m_handler;
    const unsigned char* m_gifDataStream;
    const unsigned char* m_end;
    const unsigned char* m_curPtr;
    ImageInfo m_info;
    const unsigned char* m_globalColorTable;
    int m_globalColorTableSize;
    std::vector<FrameDetails> m_framesDetails;
    unsigned int m_framesParsed;
    unsigned int m_currentPage;
    base::UniquePtr<IndexedImage> m_image;
    // The current page's decoding was tried; a failed one is not retried.
    bool m_pageTried;
    const std::uint64_t m_maxPixels;
    std::uint64_t m_decodedPixels;
};

} // namespace image
} // namespace tamrix
