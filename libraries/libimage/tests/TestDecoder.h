// A decoder chosen for test bytes, released at the end of its scope.
#pragma once

#include "libimage/IndexedImageDecoder.h"

#include <memory>
#include <string>
#include <vector>

namespace tamrix {
namespace image {
namespace test {

typedef std::unique_ptr<IndexedImageDecoder, void (*)(IndexedImageDecoder*)> DecoderPtr;

inline DecoderPtr decoderFor(ImageErrorHandler& handler, const unsigned char* data, std::size_t size)
{
    return DecoderPtr(IndexedImageDecoder::getDecoder(handler, data, size), IndexedImageDecoder::releaseDecoder);
}

inline DecoderPtr decoderFor(ImageErrorHandler& handler, const std::string& data)
{
    return decoderFor(handler, reinterpret_cast<const unsigned char*>(data.data()), data.size());
}

// The decoder reads the bytes where they lie: a temporary would be gone
// before the first page is decoded.
DecoderPtr decoderFor(ImageErrorHandler& handler, std::string&& data) = delete;

inline DecoderPtr decoderFor(ImageErrorHandler& handler, const std::vector<unsigned char>& data)
{
    return decoderFor(handler, data.data(), data.size());
}

} // namespace test
} // namespace image
} // namespace tamrix
