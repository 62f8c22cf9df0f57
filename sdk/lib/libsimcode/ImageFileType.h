// The file type written into an image similarity code (bits 0-3 of byte 27),
// and the kinds of extended code (byte 31).
#pragma once

namespace tamrix {
namespace simcode {

enum ImageFileType {
    FILE_GIF = 1,
    FILE_PNG = 2,
    FILE_JPEG = 3,
    FILE_BMP = 5,
    FILE_ICO = 6,
    FILE_PCX = 7,
    FILE_TIFF = 8,
    FILE_XBM = 9,
    FILE_OTHER = 15,
};

// Values 1 and 2 mark image codes; the image algorithm makes 2.
enum ExtendedSimcodeType {
    EXTENDED_IMAGE_1 = 1,
    EXTENDED_IMAGE_2 = 2,
};

} // namespace simcode
} // namespace tamrix
