// The decoding work that the images of one mail may do together, in the
// image library's units (IndexedImageDecoder). Each image is held
// to the image library's own bounds, but a mail of many images, each a few
// dozen bytes of header claiming the largest size or a few hundred bytes
// of JPEG scans, would cost a maximal decode apiece. Each image's decoder
// may do no more than is left; once the budget is spent, a mail's further
// images (and further pages) are not decoded: they keep the facts of their
// header and get no similarity code, and the scan goes on.
//
// MAIL_WORK is the work one image may do, so that a mail of any number of
// images costs no more than its costliest image may alone (some 0.4 s of
// CPU), and an image that may be coded alone is still coded when it comes
// first. An image is charged the work its decoder really did: the rows its
// data filled (with their walk into the code), not the size its header
// claims (a fake header first in a mail spends almost nothing), and for
// JPEG its scans and coefficient buffer as well.
//
// One budget serves one scan, on that scan's thread.
#pragma once

#include "libimage/IndexedImageDecoder.h"

#include <cstdint>

namespace tamrix {
namespace simcode {

class ImagePixelBudget {
public:
    static constexpr std::uint64_t MAIL_WORK = image::IndexedImageDecoder::MAX_IMAGE_WORK;

    explicit ImagePixelBudget(std::uint64_t work = MAIL_WORK) : m_left(work) {}

    std::uint64_t left() const { return m_left; }
    // Charges work done; more than is left spends the rest.
    void spend(std::uint64_t work) { m_left = work < m_left ? m_left - work : 0; }

private:
    std::uint64_t m_left;
};

} // namespace simcode
} // namespace tamrix
