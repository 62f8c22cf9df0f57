// Ordinary images keep the similarity codes they have always had, through
// the image converters of one mail's factory: a camera-sized picture as a
// colour progressive JPEG of 10 scans and as a baseline JPEG, an
// interlaced GIF and a 16-bit colour PNG. The expected codes were computed
// by the image code before any bound on decoding work was added; a change
// in them would make the classification service forget the images it
// knows. They hold alone, together in one mail (the progressive picture,
// with its coefficient buffer, takes nearly all one mail's images may
// cost: it comes in a mail of its own), and after a fake image that claims
// the largest size in a few bytes, which must not take from the mail's
// budget what it never decodes.
#include "ConverterKit.h"

#include "libconverter/ConverterFactory.h"
#include "libsdkbase/QrlVariables.h"
#include "libsimcode/tests/ImageWriters.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tamrix {
namespace converter {
namespace {

using simcode::test::Bytes;

struct RealImage {
    std::string name;
    std::string type;
    std::string bytes;
    const char* code;
};

std::string bytesText(const Bytes& bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

int scansOf(const std::string& jpeg)
{
    int scans = 0;
    for (std::size_t i = 0; i + 1 < jpeg.size(); ++i)
        scans += jpeg[i] == '\xFF' && jpeg[i + 1] == '\xDA';
    return scans;
}

Bytes colourTable()
{
    Bytes table(768);
    for (int i = 0; i < 256; ++i) {
        table[3 * i] = static_cast<unsigned char>((i & 0xE0) | 0x10);
        table[3 * i + 1] = static_cast<unsigned char>(((i << 3) & 0xE0) | 0x10);
        table[3 * i + 2] = static_cast<unsigned char>(((i << 6) & 0xC0) | 0x20);
    }
    return table;
}

// The picture's samples as 3-3-2 indexes, for the GIF's colour table.
Bytes indexesOf(const Bytes& rgb)
{
    Bytes out(rgb.size() / 3);
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] = static_cast<unsigned char>((rgb[3 * i] & 0xE0) | ((rgb[3 * i + 1] >> 3) & 0x1C) |
                                            (rgb[3 * i + 2] >> 6));
    return out;
}

// Made once: the pictures take a second or so to write.
const std::vector<RealImage>& realImages()
{
    static const std::vector<RealImage> images = [] {
        const Bytes photo = simcode::test::pictureSamples(4000, 3000);
        const Bytes small = simcode::test::pictureSamples(640, 480);
        const Bytes wide = simcode::test::pictureSamples(800, 600);
        return std::vector<RealImage>{
            {"progressive JPEG 4000x3000", "image/jpeg",
             bytesText(simcode::test::jpegImage(4000, 3000, 3, photo, true)),
             "94458b75cefdc684846189cf5081f90ef2dfb8d9e08312eb01a9da5345585402"},
            {"baseline JPEG 4000x3000", "image/jpeg", bytesText(simcode::test::jpegImage(4000, 3000, 3, photo, false)),
             "94458b75cefdc684846189cf5081f90ef2dfb8d9e08312eb01a9da5345585402"},
            {"interlaced GIF 640x480", "image/gif",
             bytesText(simcode::test::gifImage(
                 {simcode::test::GifFrame{640, 480, simcode::test::gifInterlaceOrder(640, 480, indexesOf(small)),
                                          colourTable()}},
                 true)),
             "94468b75ce5986880661c8cd5081f90cf2dfbad9f3831663016bbe3145585402"},
            {"16-bit PNG 800x600", "image/png", bytesText(simcode::test::png16Image(800, 600, wide)),
             "94458b75ce5986840661c8cd1081790cf2d3bad9f3b316e7016ad87245585402"},
        };
    }();
    return images;
}

// 42 bytes claiming 10000 x 10000: a two-colour screen, one frame whose
// data ends at once.
std::string gifClaimingTheLargestSize()
{
    return std::string("GIF89a\x10\x27\x10\x27\x80\0\0\0\0\0\xFF\xFF\xFF"
                       "\x2C\0\0\0\0\x10\x27\x10\x27\0\x02\x09\x2C\0\0\0\0\0\0\0\0\0\x3B",
                       42);
}

// 118 bytes: a gray progressive JPEG of 10000 x 10000 with one empty scan.
std::string jpegClaimingTheLargestSize()
{
    Bytes out{0xFF, 0xD8, 0xFF, 0xDB, 0x00, 0x43, 0x00};
    out.insert(out.end(), 64, 1);
    out.insert(out.end(), {0xFF, 0xC2, 0x00, 0x0B, 0x08, 0x27, 0x10, 0x27, 0x10, 0x01, 0x01, 0x11, 0x00});
    out.insert(out.end(), {0xFF, 0xC4, 0x00, 0x14, 0x00, 0x01});
    out.insert(out.end(), 16, 0);
    out.insert(out.end(), {0xFF, 0xDA, 0x00, 0x08, 0x01, 0x01, 0x00, 0x00, 0x00, 0x00, 0xFF, 0xD9});
    return bytesText(out);
}

// The code the image converter of the mail's factory keeps for the part,
// or "none".
std::string codeOf(converter_test::ConverterKit& kit, const ConverterFactory& mail, const std::string& type,
                   const std::string& bytes)
{
    for (const base::SharedPtr<const Converter>& converter : mail.getConverters(type)) {
        if (converter->type() != CONVERTER_IMAGE)
            continue;
        const base::UniquePtr<ConverterResult> result = kit.convert(*converter, bytes);
        return result->simcodes().size() == 1 ? result->simcodes().begin()->toString() : "none";
    }
    return "no image converter";
}

TEST(RealImageCodesTest, TheImagesAreWhatTheyClaimToBe)
{
    const std::vector<RealImage>& images = realImages();
    EXPECT_EQ(10, scansOf(images[0].bytes));
    EXPECT_EQ(1, scansOf(images[1].bytes));
    // The frame's flags follow the screen, its 256-entry table and the
    // frame's position and size.
    EXPECT_EQ(0x40, images[2].bytes[6 + 7 + 768 + 9] & 0x40);
}

// The mails of the images: the progressive picture alone, the others
// together.
std::vector<std::vector<RealImage>> realMails()
{
    const std::vector<RealImage>& images = realImages();
    return {{images[0]}, {images[1], images[2], images[3]}};
}

TEST(RealImageCodesTest, EachKeepsItsCodeAloneAndTogether)
{
    converter_test::ConverterKit kit;
    for (const RealImage& image : realImages()) {
        SCOPED_TRACE(image.name);
        const ConverterFactory alone(kit.extractors, kit.variables, kit.manager, false, false);
        EXPECT_EQ(image.code, codeOf(kit, alone, image.type, image.bytes));
    }
    for (const std::vector<RealImage>& images : realMails()) {
        const ConverterFactory together(kit.extractors, kit.variables, kit.manager, false, false);
        for (const RealImage& image : images) {
            SCOPED_TRACE(image.name);
            EXPECT_EQ(image.code, codeOf(kit, together, image.type, image.bytes));
        }
    }
}

TEST(RealImageCodesTest, AFakeImageClaimingTheLargestSizeFirstBlindsNoneOfThem)
{
    const std::pair<const char*, std::string> fakes[] = {
        {"image/gif", gifClaimingTheLargestSize()},
        {"image/jpeg", jpegClaimingTheLargestSize()},
    };
    converter_test::ConverterKit kit;
    for (const auto& fake : fakes) {
        SCOPED_TRACE(fake.first);
        for (const std::vector<RealImage>& images : realMails()) {
            const ConverterFactory mail(kit.extractors, kit.variables, kit.manager, false, false);
            EXPECT_EQ("none", codeOf(kit, mail, fake.first, fake.second));
            for (const RealImage& image : images) {
                SCOPED_TRACE(image.name);
                EXPECT_EQ(image.code, codeOf(kit, mail, image.type, image.bytes));
            }
        }
    }
}

} // namespace
} // namespace converter
} // namespace tamrix
