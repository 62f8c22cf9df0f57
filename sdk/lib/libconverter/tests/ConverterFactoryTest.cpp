// The factory's table of content types: every row by its whole, lower-cased
// text, and fresh, equipped converters on every call.
#include "ConverterKit.h"

#include "libconverter/ConverterFactory.h"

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
        EXPECT_EQ(0u, second.count(converter));
        EXPECT_EQ(&kit.extractors, &converter->linkExtractorSet());
        EXPECT_EQ(&kit.variables, &converter->dynamicVariables());
        EXPECT_EQ(&kit.manager, &converter->memoryManager());
    }
    // Equipped converters convert at once.
    const base::SharedPtr<const Converter> text = *factory.getConverters("text/plain").begin();
    EXPECT_NO_THROW(kit.convert(*text, "Hello world, see www.example.com"));
}
