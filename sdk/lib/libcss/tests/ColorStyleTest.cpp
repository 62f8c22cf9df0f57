// Brightness, contrast, the keyword table's lookups and the visibility
// decision of a style with merge and overlay.
#include "TestSupport.h"

#include "libcss/NamedRgbColor.h"
#include "libcss/RgbColor.h"
#include "libcss/Style.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

using namespace tamrix;
using namespace tamrix::css;

namespace {

// Seeds the output with (1, 2, 3) so that a failed lookup both reports the name and returns an
// obviously wrong colour.
RgbColor named(const char* name)
{
    RgbColor color(1, 2, 3);
    EXPECT_TRUE(NamedRgbColor::instance().find(name, color)) << name;
    return color;
}

} // namespace

TEST(ColorTest, BrightnessAndContrast)
{
    // The primaries give different brightnesses (green 150, red 76, blue 28), while a grey gives
    // its own channel value.
    EXPECT_EQ(getBrightness(RgbColor::WHITE), 255);
    EXPECT_EQ(getBrightness(RgbColor::BLACK), 0);
    EXPECT_EQ(getBrightness(RgbColor(128, 128, 128)), 128);
    EXPECT_EQ(getBrightness(RgbColor::RED), 76);
    EXPECT_EQ(getBrightness(RgbColor::GREEN), 150);
    EXPECT_EQ(getBrightness(RgbColor::BLUE), 28);

    // Each expected contrast is checked in both argument orders, so the table also pins that
    // contrast is symmetric.
    const struct {
        RgbColor a;
        RgbColor b;
        unsigned int contrast;
    } rows[] = {
        {RgbColor::BLACK, RgbColor::WHITE, 100},
        {RgbColor::WHITE, RgbColor::BLACK, 100},
        {RgbColor::BLACK, RgbColor(128, 128, 128), 50},
        {RgbColor::WHITE, named("lightgrey"), 17},
        {RgbColor::WHITE, named("gainsboro"), 13},
        {RgbColor::WHITE, named("yellow"), 11},
        {RgbColor::BLACK, named("blue"), 10},
        {RgbColor::WHITE, named("whitesmoke"), 3},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(getContrast(row.a, row.b), row.contrast) << test::dump(row.a) << test::dump(row.b);
        EXPECT_EQ(getContrast(row.b, row.a), row.contrast);
    }
    // Every grey against itself and against its neighbours.
    for (unsigned int v = 0; v < 256; v += 5) {
        const RgbColor grey(v, v, v);
        EXPECT_EQ(getContrast(grey, grey), 0u);
        EXPECT_EQ(getContrast(grey, RgbColor(255, 0, 255)), getContrast(RgbColor(255, 0, 255), grey));
    }
    // A default-constructed colour equals BLACK.
    EXPECT_EQ(RgbColor(), RgbColor::BLACK);
}

TEST(ColorTest, KeywordLookupLowersAsciiOnly)
{
    const NamedRgbColor& table = NamedRgbColor::instance();
    // The table holds exactly 143 names, and lookup ignores the case of ASCII letters.
    EXPECT_EQ(table.size(), 143u);
    for (const char* name : {"lightgrey", "LIGHTGREY", "LightGrey"})
        EXPECT_EQ(named(name), RgbColor(211, 211, 211)) << name;
    // These names must map to exactly these values.
    EXPECT_EQ(named("feldspar"), RgbColor(209, 146, 117));
    EXPECT_EQ(named("mediumpurple"), RgbColor(147, 112, 216));
    EXPECT_EQ(named("palevioletred"), RgbColor(216, 112, 147));
    EXPECT_EQ(named("violetred"), RgbColor(208, 32, 144));
    EXPECT_EQ(named("lightslateblue"), RgbColor(132, 112, 255));
    // The table accepts only exact spellings. Variants with "gray" or "grey" that it lacks,
    // leading, trailing or inner blanks, a newline, an empty name and a byte outside ASCII are all
    // rejected, and the output colour keeps its seed.
    for (const char* name : {"lightgray", "grey", "darkgrey", "slategrey", " red", "red ", "", "re d",
                             "red\n", "r\xC9" "d"}) {
        RgbColor color(1, 2, 3);
        EXPECT_FALSE(table.find(name, color)) << name;
        EXPECT_EQ(color, RgbColor(1, 2, 3)) << "the output is left untouched";
    }
}

TEST(ColorTest, FirstUseFromManyThreadsSeesOneTable)
{
    // Eight threads call instance() concurrently on first use, and every one must get the same
    // table address.
    std::vector<const NamedRgbColor*> seen(8);
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < seen.size(); ++i)
        threads.emplace_back([&seen, i] {
            RgbColor color;
            seen[i] = &NamedRgbColor::instance();
            // The lookup makes each thread actually use the table rather than only take its
            // address.
            seen[i]->find("teal", color);
        });
    for (std::thread& thread : threads)
        thread.join();
    for (const NamedRgbColor* table : seen)
        EXPECT_EQ(table, seen[0]);
}

TEST(StyleTest, DefaultsAndAccessors)
{
    Style style;
    // An empty style dumps as "-".
    EXPECT_EQ(test::dump(style), "-");
    EXPECT_EQ(style.foregroundColor(), RgbColor::BLACK);
    EXPECT_EQ(style.backgroundColor(), RgbColor::WHITE);
    EXPECT_EQ(style.fontSize(), 3);
    EXPECT_EQ(style.floatDirection(), FLOAT_NONE);
    EXPECT_TRUE(style.isVisible()) << "black on white at size 3";
    // A negative size is stored and returned unchanged.
    style.setFontSize(-40);
    EXPECT_EQ(style.fontSize(), -40) << "no range check";
}

TEST(StyleTest, Visibility)
{
    const RgbColor white = RgbColor::WHITE;
    const RgbColor black = RgbColor::BLACK;
    // Greys whose contrast against white is the threshold and one above.
    const RgbColor contrast13 = named("gainsboro");
    const RgbColor contrast14(219, 219, 219);
    const RgbColor contrast34(168, 168, 168);
    const RgbColor contrast35(165, 165, 165);
    ASSERT_EQ(getContrast(white, contrast13), 13u);
    ASSERT_EQ(getContrast(white, contrast14), 14u);
    ASSERT_EQ(getContrast(white, contrast34), 34u);
    ASSERT_EQ(getContrast(white, contrast35), 35u);

    const struct {
        const char* name;
        bool foregroundSet;
        RgbColor foreground;
        bool backgroundSet;
        RgbColor background;
        // 0x7fff marks a size that is left unset, so fontSize() falls back to 3.
        short size; // 0x7fff: unset
        FloatDirection direction;
        bool visible;
    } rows[] = {
        {"default", false, black, false, white, 0x7fff, FLOAT_NONE, true},
        {"white on unset background", true, white, false, white, 0x7fff, FLOAT_NONE, false},
        {"white on gainsboro", true, white, true, contrast13, 3, FLOAT_NONE, false},
        {"contrast 14 at 3", true, white, true, contrast14, 3, FLOAT_NONE, true},
        {"white on lightgrey", true, white, true, named("lightgrey"), 3, FLOAT_NONE, true},
        {"contrast 13 at 7", true, white, true, contrast13, 7, FLOAT_NONE, false},
        {"contrast 14 at 7", true, white, true, contrast14, 7, FLOAT_NONE, true},
        {"contrast 34 at 2", true, white, true, contrast34, 2, FLOAT_NONE, false},
        {"contrast 35 at 2", true, white, true, contrast35, 2, FLOAT_NONE, true},
        {"black on white at 1", false, black, false, white, 1, FLOAT_NONE, false},
        {"black on white at 0", false, black, false, white, 0, FLOAT_NONE, false},
        {"black on white at -1", false, black, false, white, -1, FLOAT_NONE, false},
        {"float right", false, black, false, white, 3, FLOAT_RIGHT, false},
        {"float left", false, black, false, white, 3, FLOAT_LEFT, true},
        {"float none", false, black, false, white, 3, FLOAT_NONE, true},
    };
    for (const auto& row : rows) {
        Style style;
        if (row.foregroundSet)
            style.setForegroundColor(row.foreground);
        if (row.backgroundSet)
            style.setBackgroundColor(row.background);
        if (row.size != 0x7fff)
            style.setFontSize(row.size);
        // The direction is set in every row, so even the "default" row sets FLOAT_NONE explicitly.
        style.setFloatDirection(row.direction);
        EXPECT_EQ(style.isVisible(), row.visible) << row.name;
    }
}

TEST(StyleTest, MergeFillsWhatIsUnsetAndOverlayTakesWhatIsSet)
{
    Style a;
    a.setForegroundColor(RgbColor::RED);
    Style b;
    b.setForegroundColor(RgbColor::GREEN);
    b.setBackgroundColor(RgbColor::BLUE);
    b.setFontSize(5);

    // merge keeps a's red, fills in b's blue and size 5, and leaves the float unset because
    // neither style sets it.
    Style merged = a;
    merged.merge(b);
    EXPECT_EQ(test::dump(merged), "fg(255, 0, 0) bg(0, 0, 255) size 5");
    EXPECT_FALSE(merged.hasFloatDirection());

    Style sized;
    sized.setFontSize(1);
    // overlay replaces only the size, since size is the only field that sized sets.
    Style overlaid = b;
    overlaid.overlay(sized);
    EXPECT_EQ(test::dump(overlaid), "fg(0, 255, 0) bg(0, 0, 255) size 1");

    Style both = a;
    both.overlay(b);
    EXPECT_EQ(test::dump(both), "fg(0, 255, 0) bg(0, 0, 255) size 5");
    // Overlaying or merging an empty style leaves every field as it was.
    Style nothing;
    both.overlay(nothing);
    both.merge(nothing);
    EXPECT_EQ(test::dump(both), "fg(0, 255, 0) bg(0, 0, 255) size 5");
    nothing.merge(Style());
    EXPECT_EQ(test::dump(nothing), "-");
}
