// Small image writers for the tests: GIFs whose LZW data holds only
// literal codes (a clear code before the table would grow past 9 bits),
// gray and palette PNGs through libpng, and JPEGs through libjpeg.
#pragma once

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <jpeglib.h>
#include <png.h>
#include <stdexcept>
#include <string>
#include <vector>

namespace tamrix {
namespace simcode {
namespace test {

typedef std::vector<unsigned char> Bytes;

struct GifFrame {
    int width;
    int height;
    Bytes pixels;
    // 256 entries of RGB, or empty for none.
    Bytes localTable;
};

inline void gifWord(Bytes& out, int value)
{
    out.push_back(static_cast<unsigned char>(value & 0xFF));
    out.push_back(static_cast<unsigned char>((value >> 8) & 0xFF));
}

// Minimum code size 8, codes of 9 bits: clear, up to 254 literals, clear...
inline Bytes gifLiteralData(const Bytes& pixels)
{
    Bytes packed;
    unsigned int bits = 0;
    int count = 0;
    auto put = [&](int code) {
        bits |= static_cast<unsigned int>(code) << count;
        count += 9;
        while (count >= 8) {
            packed.push_back(static_cast<unsigned char>(bits));
            bits >>= 8;
            count -= 8;
        }
    };
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        if (i % 250 == 0)
            put(256);
        put(pixels[i]);
    }
    put(257);
    if (count)
        packed.push_back(static_cast<unsigned char>(bits));
    Bytes out{8};
    for (std::size_t i = 0; i < packed.size(); i += 255) {
        const std::size_t n = std::min<std::size_t>(255, packed.size() - i);
        out.push_back(static_cast<unsigned char>(n));
        out.insert(out.end(), packed.begin() + i, packed.begin() + i + n);
    }
    out.push_back(0);
    return out;
}

// A screen of the first frame's size with a 256-entry gray global table.
inline Bytes gifImage(const std::vector<GifFrame>& frames)
{
    Bytes out{'G', 'I', 'F', '8', '9', 'a'};
    gifWord(out, frames[0].width);
    gifWord(out, frames[0].height);
    out.insert(out.end(), {0x87, 0, 0});
    for (int i = 0; i < 256; ++i)
        out.insert(out.end(), {static_cast<unsigned char>(i), static_cast<unsigned char>(i),
                               static_cast<unsigned char>(i)});
    for (const GifFrame& frame : frames) {
        out.push_back(0x2C);
        gifWord(out, 0);
        gifWord(out, 0);
        gifWord(out, frame.width);
        gifWord(out, frame.height);
        out.push_back(frame.localTable.empty() ? 0 : 0x87);
        out.insert(out.end(), frame.localTable.begin(), frame.localTable.end());
        const Bytes data = gifLiteralData(frame.pixels);
        out.insert(out.end(), data.begin(), data.end());
    }
    out.push_back(0x3B);
    return out;
}

inline void pngWriteToBytes(png_structp png, png_bytep data, png_size_t length)
{
    Bytes* out = static_cast<Bytes*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

inline void pngFlushNothing(png_structp) {}

// 8-bit gray (palette empty) or 8-bit palette PNG of the given indexes.
inline Bytes pngImage(int width, int height, const Bytes& pixels, const Bytes& palette = Bytes())
{
    Bytes out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        throw std::runtime_error("png writer failed");
    }
    png_set_write_fn(png, &out, pngWriteToBytes, pngFlushNothing);
    png_set_IHDR(png, info, width, height, 8, palette.empty() ? PNG_COLOR_TYPE_GRAY : PNG_COLOR_TYPE_PALETTE,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    std::vector<png_color> colors(palette.size() / 3);
    if (!palette.empty()) {
        for (std::size_t i = 0; i < colors.size(); ++i)
            colors[i] = png_color{palette[3 * i], palette[3 * i + 1], palette[3 * i + 2]};
        png_set_PLTE(png, info, colors.data(), static_cast<int>(colors.size()));
    }
    png_write_info(png, info);
    for (int y = 0; y < height; ++y)
        png_write_row(png, const_cast<png_bytep>(&pixels[static_cast<std::size_t>(y) * width]));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

// An RGB (components 3) or gray (1) JPEG, progressive when asked.
inline Bytes jpegImage(int width, int height, int components, const Bytes& samples, bool progressive)
{
    jpeg_compress_struct cinfo;
    jpeg_error_mgr error;
    cinfo.err = jpeg_std_error(&error);
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = static_cast<JDIMENSION>(width);
    cinfo.image_height = static_cast<JDIMENSION>(height);
    cinfo.input_components = components;
    cinfo.in_color_space = components == 3 ? JCS_RGB : JCS_GRAYSCALE;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 90, TRUE);
    if (progressive)
        jpeg_simple_progression(&cinfo);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row =
            const_cast<JSAMPROW>(&samples[static_cast<std::size_t>(cinfo.next_scanline) * width * components]);
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    Bytes out(buffer, buffer + size);
    std::free(buffer);
    return out;
}

} // namespace test
} // namespace simcode
} // namespace tamrix
