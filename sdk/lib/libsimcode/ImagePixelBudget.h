// The pixels that the images of one mail may decode together. Each image is
// held to the image library's own limit, but a mail of many images that
// each claim the largest size in a few dozen bytes of header would cost a
// maximal decode apiece. Once the budget is spent, a mail's further images
// (and further pages) are not decoded: they keep the facts of their header
// and get no similarity code, and the scan goes on.
//
// MAIL_PIXELS is one maximal image, so that any image the dimension limits
// allow is still coded when it comes alone, and a mail of any number of
// images costs no more than its largest allowed image does alone. A page
// is charged its whole area once decoded, whatever part of it the data
// filled: the decoder's memory and, for JPEG, its work follow the area.
//
// One budget serves one scan, on that scan's thread.
#pragma once

#include "libimage/IndexedImageDecoder.h"

#include <cstdint>

namespace tamrix {
namespace simcode {

class ImagePixelBudget {
public:
    static constexpr std::uint64_t MAIL_PIXELS = image::IndexedImageDecoder::MAX_DECODED_PIXELS;

    explicit ImagePixelBudget(std::uint64_t pixels = MAIL_PIXELS) : m_left(pixels) {}

    std::uint64_t left() const { return m_left; }
    // Charges a decoded page; more than is left spends the rest.
    void spend(std::uint64_t pixels) { m_left = pixels < m_left ? m_left - pixels : 0; }

private:
    std::uint64_t m_left;
};

} // namespace simcode
} // namespace tamrix
