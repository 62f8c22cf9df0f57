// The factory's table of content types: every row by its whole, lower-cased
// text, fresh, equipped converters on every call, and one budget of
// decoding work for the images of the mail a factory serves.
#include "ConverterKit.h"

#include "libconverter/ConverterFactory.h"
#include "libimage/IndexedImageDecoder.h"
#include "libimage/tests/CraftedJpeg.h"
#include "libsdkbase/QrlVariables.h"
#include "libsimcode/ImagePixelBudget.h"
#include "libsimcode/tests/ImageWriters.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace tamrix;
using namespace tamrix::converter;

namespace {

std::vector<int> kindsOf(const ConverterFactory::Converters& converters)
{
    std::vector<int> kinds;
    for (const base::SharedPtr<const Converter>& converter : converters)
        kinds.push_back(converter->type());
    // Sorting the types makes the comparison independent of the set's order.
    std::sort(kinds.begin(), kinds.end());
    return kinds;
}

} // namespace

TEST(ConverterFactoryTest, ContentTypeTable)
{
    converter_test::ConverterKit kit;
    const ConverterFactory factory(kit.extractors, kit.variables, kit.manager, false, false);
    const std::vector<int> none;
    const std::vector<int> html = {CONVERTER_HTML};
    const std::vector<int> plain = {CONVERTER_PLAIN_TEXT};
    const std::vector<int> binary = {CONVERTER_BINARY};
    const std::vector<int> image = {CONVERTER_BINARY, CONVERTER_IMAGE};
    // The rows show matching on the whole type, with case ignored: "TEXT/HTML" matches, but a
    // parameter or a trailing space falls back to binary. "multipart/" alone gives plain text,
    // gif, jpeg, jpg and png add the image converter, and bmp gets only binary.
    const struct {
        const char* type;
        std::vector<int> kinds;
    } rows[] = {
        {"", none},
        {"message/rfc822", none},
        {"application/x-final", none},
        {"Application/X-Final", none},
        {"text/html", html},
        {"TEXT/HTML", html},
        {"text/html; charset=utf-8", binary},
        {"text/plain", plain},
        {"multipart/", plain},
        {"multipart/mixed", binary},
        {"text/enriched", binary},
        {"image/gif", image},
        {"image/jpeg", image},
        {"image/jpg", image},
        {"IMAGE/PNG", image},
        {"image/bmp", binary},
        {"image/png ", binary},
        {"application/pdf", binary},
        {"application/octet-stream", binary},
    };
    for (const auto& row : rows)
        EXPECT_EQ(row.kinds, kindsOf(factory.getConverters(row.type))) << row.type;
}

TEST(ConverterFactoryTest, ConvertersAreFreshAndEquipped)
{
    converter_test::ConverterKit kit;
    const ConverterFactory factory(kit.extractors, kit.variables, kit.manager, false, false);
    const ConverterFactory::Converters first = factory.getConverters("image/png");
    const ConverterFactory::Converters second = factory.getConverters("image/png");
    for (const base::SharedPtr<const Converter>& converter : first) {
        // No converter from the first call turns up in the second call's set, so each call makes
        // new objects.
        EXPECT_EQ(0u, second.count(converter));
        // Each converter is bound by address to the kit's own extractor set, variables and
        // manager.
        EXPECT_EQ(&kit.extractors, &converter->linkExtractorSet());
        EXPECT_EQ(&kit.variables, &converter->dynamicVariables());
        EXPECT_EQ(&kit.manager, &converter->memoryManager());
    }
    // Equipped converters convert at once.
    const base::SharedPtr<const Converter> text = *factory.getConverters("text/plain").begin();
    // The converter is used straight from the factory without equip, so it must already be
    // initialized.
    EXPECT_NO_THROW(kit.convert(*text, "Hello world, see www.example.com"));
}

TEST(ConverterFactoryTest, TheImagesOfOneFactoryShareOneBudgetOfWorkDone)
{
    // 42 bytes of GIF claiming 10000 x 10000 decode a few pixels and spend
    // no more: an ordinary image after it is coded. Two gray baseline JPEGs
    // that really decode 4000 x 4000 and 2195 x 2197 pixels then leave
    // less than the ordinary image's 10,000 pixels' work: it is not decoded
    // again, while the same image is coded for the next mail.
    const std::string huge("GIF89a\x10\x27\x10\x27\x80\0\0\0\0\0\xFF\xFF\xFF"
                           "\x2C\0\0\0\0\x10\x27\x10\x27\0\x02\x09\x2C\0\0\0\0\0\0\0\0\0\x3B",
                           42);
    simcode::test::Bytes pixels(100 * 100);
    // The pixel values follow i * 37 % 251, so the test image is not a flat color.
    for (std::size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = static_cast<unsigned char>(i * 37 % 251);
    const simcode::test::Bytes gif = simcode::test::gifImage({simcode::test::GifFrame{100, 100, pixels, {}}});
    const std::string ordinary(gif.begin(), gif.end());
    const std::string largest = image::test::craftedJpeg(image::test::CraftedJpeg{4000, 4000, 1, false, false, 1, 0});
    const std::string rest = image::test::craftedJpeg(image::test::CraftedJpeg{2195, 2197, 1, false, false, 1, 0});
    constexpr std::uint64_t pixelWork = image::IndexedImageDecoder::PIXEL_WORK;
    // This compile-time check confirms the scenario's numbers: the mail's budget minus the work of
    // the ordinary image and both JPEGs is below the work of one more 100 x 100 image.
    static_assert(simcode::ImagePixelBudget::MAIL_WORK - (100 * 100 + 4000 * 4000 + 2195 * 2197) * pixelWork <
                      100 * 100 * pixelWork,
                  "");

    converter_test::ConverterKit kit;
    const ConverterFactory mail(kit.extractors, kit.variables, kit.manager, false, false);
    // Two factories built from the same kit keep separate budgets, standing in for two mails.
    const ConverterFactory nextMail(kit.extractors, kit.variables, kit.manager, false, false);
    // The lambda picks the image converter out of the converters for "image/gif", or returns a
    // null pointer if there is none.
    const auto imageConverter = [](const ConverterFactory& factory) {
        for (const base::SharedPtr<const Converter>& converter : factory.getConverters("image/gif"))
            if (converter->type() == CONVERTER_IMAGE)
                return converter;
        return base::SharedPtr<const Converter>();
    };
    // The result of the huge GIF is discarded; only the budget it uses matters.
    kit.convert(*imageConverter(mail), huge);
    const base::UniquePtr<ConverterResult> afterFake = kit.convert(*imageConverter(mail), ordinary);
    EXPECT_GT(converter_test::intVariable(*afterFake, sdkbase::REPORTED_SIZE), 0);
    EXPECT_EQ(1u, afterFake->simcodes().size());

    kit.convert(*imageConverter(mail), largest);
    kit.convert(*imageConverter(mail), rest);
    const base::UniquePtr<ConverterResult> skipped = kit.convert(*imageConverter(mail), ordinary);
    // The skipped image still reports its width of 100, but no reported size and no code.
    EXPECT_EQ(100, converter_test::intVariable(*skipped, sdkbase::IMAGE_WIDTH));
    EXPECT_EQ(0, converter_test::intVariable(*skipped, sdkbase::REPORTED_SIZE));
    EXPECT_TRUE(skipped->simcodes().empty());

    // A converter from the second factory draws on a fresh budget, so the same image is coded
    // again.
    const base::UniquePtr<ConverterResult> coded = kit.convert(*imageConverter(nextMail), ordinary);
    EXPECT_GT(converter_test::intVariable(*coded, sdkbase::REPORTED_SIZE), 0);
    EXPECT_EQ(1u, coded->simcodes().size());
}
