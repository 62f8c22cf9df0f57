// The body shared by the image fuzz targets: the input runs through the
// image similarity code as an attachment would. A decode failure is the
// expected outcome; any other exception, a crash, or a memory or time
// blow-up is a finding.
#pragma once

#include "libsdkbase/MemoryManager.h"
#include "libsimcode/ImageDecodeException.h"
#include "libsimcode/ImageSimcodeAlgorithm.h"

#include <cstddef>
#include <cstdint>

inline void fuzzImageSimcode(const std::uint8_t* data, std::size_t size)
{
    tamrix::sdkbase::MemoryManager memory;
    try {
        tamrix::simcode::ImageSimcodeAlgorithm algorithm(memory, data, size,
                                                         tamrix::simcode::ImageDimensions{10000, 0, 10000, 0});
    } catch (const tamrix::simcode::ImageDecodeException&) {
    }
}
