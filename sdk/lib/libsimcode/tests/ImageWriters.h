// Small image writers for the tests: GIFs whose LZW data holds only
// literal codes (a clear code before the table would grow past 9 bits),
// gray and palette PNGs through libpng, and JPEGs through libjpeg.
#pragma once

#include <algorithm>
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
// Interlaced frames are flagged so; their pixels are given in the order
// the rows are written (gifInterlaceOrder).
inline Bytes gifImage(const std::vector<GifFrame>& frames, bool interlaced = false)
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
        out.push_back(static_cast<unsigned char>((frame.localTable.empty() ? 0 : 0x87) | (interlaced ? 0x40 : 0)));
        out.insert(out.end(), frame.localTable.begin(), frame.localTable.end());
        const Bytes data = gifLiteralData(frame.pixels);
        out.insert(out.end(), data.begin(), data.end());
    }
    out.push_back(0x3B);
    return out;
}

// The rows of a top-down image in GIF's interlace order: every 8th row
// from 0, every 8th from 4, every 4th from 2, every 2nd from 1.
inline Bytes gifInterlaceOrder(int width, int height, const Bytes& pixels)
{
    Bytes out;
    const int first[] = {0, 4, 2, 1};
    const int step[] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass)
        for (int y = first[pass]; y < height; y += step[pass])
            out.insert(out.end(), pixels.begin() + static_cast<std::ptrdiff_t>(y) * width,
                       pixels.begin() + static_cast<std::ptrdiff_t>(y + 1) * width);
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

// A 16-bit RGB PNG of 8-bit RGB samples: each sample is the high byte of
// its 16-bit value, and the low byte varies, so that only a decoder that
// keeps the high byte sees the samples given.
inline Bytes png16Image(int width, int height, const Bytes& rgb)
{
    Bytes out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        throw std::runtime_error("png writer failed");
    }
    png_set_write_fn(png, &out, pngWriteToBytes, pngFlushNothing);
    png_set_IHDR(png, info, width, height, 16, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    Bytes row(static_cast<std::size_t>(width) * 6);
    for (int y = 0; y < height; ++y) {
        for (int i = 0; i < width * 3; ++i) {
            row[2 * i] = rgb[static_cast<std::size_t>(y) * width * 3 + i];
            row[2 * i + 1] = static_cast<unsigned char>(i * 5 + y);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

// RGB samples of a made-up picture: gradients under a shaded disc, a
// striped panel and a texture of 8 x 8 blocks, so that a code has runs and
// edges to describe. The same size gives the same samples everywhere.
inline Bytes pictureSamples(int width, int height)
{
    Bytes out(static_cast<std::size_t>(width) * height * 3);
    unsigned char* p = out.data();
    const long cx = width / 3;
    const long cy = height / 2;
    const long radius2 = static_cast<long>(height / 4) * (height / 4);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x, p += 3) {
            long r = 255L * x / width;
            long g = 255L * y / height;
            long b = 255 - 255L * (x + y) / (width + height);
            const long d2 = (x - cx) * (x - cx) + (y - cy) * (y - cy);
            if (d2 < radius2) {
                r = 230;
                g = 40 + 150 * d2 / radius2;
                b = 60;
            } else if (x > width * 3 / 5 && x < width * 9 / 10 && y > height / 5 && y < height * 3 / 5) {
                const bool dark = ((x / 12) + (y / 12)) % 2 != 0;
                r = dark ? 20 : 250;
                g = dark ? 90 : 240;
                b = dark ? 200 : 90;
            }
            const unsigned int block = (static_cast<unsigned int>(x / 8) * 2654435761u) ^
                                       (static_cast<unsigned int>(y / 8) * 40503u);
            const long texture = static_cast<long>((block >> 7) & 31) - 16;
            p[0] = static_cast<unsigned char>(std::min(255L, std::max(0L, r + texture)));
            p[1] = static_cast<unsigned char>(std::min(255L, std::max(0L, g - texture)));
            p[2] = static_cast<unsigned char>(std::min(255L, std::max(0L, b + texture / 2)));
        }
    }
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
