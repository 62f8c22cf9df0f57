// Style sheets into styles, declarations into a style's fields, and the
// value converters with their wrappers: each row with its value or its
// failure's kind and text.
#include "TestSupport.h"

#include "libcss/Convert.h"
#include "libcss/Parse.h"

#include <gtest/gtest.h>

#include <string>

using namespace tamrix;
using namespace tamrix::css;
using tamrix::css::test::dump;
using tamrix::css::test::outcome;

namespace {

using tamrix::css::test::dump;

// Holds the input text and the expected dump, which is either the value or the failure as "Kind:
// message".
struct Row {
    std::string text;
    std::string value;
};

// These dump overloads let converted() print the result of any of the converters below.
std::string dump(short value)
{
    return std::to_string(value);
}

std::string dump(FloatDirection direction)
{
    // Any value other than FLOAT_NONE and FLOAT_LEFT prints as "right".
    return direction == FLOAT_NONE ? "none" : direction == FLOAT_LEFT ? "left" : "right";
}

// Runs the converter inside outcome(), which yields "ok" or the failure's kind and text. On "ok"
// it returns the dumped value, otherwise the failure string.
template <class Convert>
std::string converted(Convert convert, const std::string& text)
{
    std::string value;
    const std::string result = outcome([&] { value = dump(convert(text)); });
    return result == "ok" ? value : result;
}

} // namespace

// Each row gives the text, whether parseStylesheet reports a complete sheet, and the resulting
// map. An unterminated second rule keeps the first rule but returns false. A malformed declaration
// drops its whole rule ("color red" loses p). Selectors are lowercased. Declarations that do not
// convert (inherit, bold, center) leave an empty style.
TEST(StylesheetTest, RulesBecomeStyles)
{
    const struct {
        std::string text;
        bool complete;
        std::string styles;
    } rows[] = {
        {"p { color: red } h1 { color: blue", false, "{'p': fg(255, 0, 0)}"},
        {"p { color: red } p { background: #000 }", true, "{'p': fg(255, 0, 0) bg(0, 0, 0)}"},
        {"p { color red } h1, h2 { font-size: 8pt }", true, "{'h1': size 1, 'h2': size 1}"},
        {"p {}", true, "{'p': -}"},
        {"P, .X, #Y { FLOAT: Right; font: 12px Arial; background-color: RGB(1,2,3) }", true,
         "{'#y': bg(1, 2, 3) size 2 float 2, '.x': bg(1, 2, 3) size 2 float 2, 'p': bg(1, 2, 3) size 2 float 2}"},
        {"p { color: inherit; font-size: bold; float: center }", true, "{'p': -}"},
        {"p{x:y}}" + std::string(400, ' ') + "/x", false, "{'p': -}"},
        {"}", false, "{}"},
        {"", true, "{}"},
    };
    for (const auto& row : rows) {
        StyleMap styles;
        EXPECT_EQ(parseStylesheet(row.text, styles), row.complete) << row.text;
        EXPECT_EQ(dump(styles), row.styles) << row.text;
    }
}

// The map accumulates across calls: p's colour is replaced by blue while its size 1 is kept, and
// div gains a white foreground from a sheet that fails later, at the unfinished q rule.
TEST(StylesheetTest, LaterSheetsAddToTheMap)
{
    StyleMap styles;
    EXPECT_TRUE(parseStylesheet("p { color: red; font-size: 8pt } div { float: left }", styles));
    EXPECT_TRUE(parseStylesheet("p { color: blue }", styles));
    EXPECT_FALSE(parseStylesheet("div { color: #fff } q { color", styles));
    EXPECT_EQ(dump(styles), "{'div': fg(255, 255, 255) float 1, 'p': fg(0, 0, 255) size 1}");

    // A group whose rule would store too much is left out; the earlier
    // rules stay.
    std::string sheet = "em { color: red }";
    // The group holds 100,000 selectors and its body is padded to about 1 MB.
    for (int i = 0; i < 100000; ++i)
        sheet += (i ? ",a" : " a") + std::to_string(i);
    sheet += "{color:" + std::string(1000000, ' ') + "blue}";
    EXPECT_FALSE(parseStylesheet(sheet, styles));
    // Three entries remain: div and p from earlier calls, plus em from this sheet.
    EXPECT_EQ(styles.size(), 3u);
    EXPECT_EQ(dump(styles["em"]), "fg(255, 0, 0)");
}

// The longhand property wins over the shorthand when its value converts ("blue" beats "red"). When
// it does not convert, the shorthand's value stays ("bluish"). Unknown properties such as display
// are ignored.
TEST(StylesheetTest, MergeProperties)
{
    const struct {
        PropertyMap properties;
        std::string style;
    } rows[] = {
        {{{"background", "red"}, {"background-color", "blue"}}, "bg(0, 0, 255)"},
        {{{"background", "red"}, {"background-color", "bluish"}}, "bg(255, 0, 0)"},
        {{{"font", "10pt"}, {"font-size", "x-large"}}, "size 5"},
        {{{"font", "arial"}, {"font-size", "huge"}}, "-"},
        {{{"color", "inherit"}}, "-"},
        {{{"color", "#0f0"}, {"float", "LEFT"}, {"display", "none"}}, "fg(0, 255, 0) float 1"},
    };
    for (const auto& row : rows) {
        Style style;
        mergeProperties(row.properties, style);
        EXPECT_EQ(dump(style), row.style);
    }
    // A value that does not convert leaves what was set before.
    Style style;
    style.setForegroundColor(RgbColor::RED);
    mergeProperties({{"color", "chucknorris"}}, style);
    EXPECT_EQ(dump(style), "fg(255, 0, 0)");
}

// A bare number sets the size directly, clamped to 0..7 ("9" gives 7). A signed number is relative
// to 3 ("+2" gives 5, "-3" gives 0), so "+0" and "-0" both give 3. Values outside the short range
// fail as overflow or underflow before any clamping. Leading blanks, units, an empty string and a
// bare sign are not numbers.
TEST(ConvertTest, NumericFontSizes)
{
    const Row rows[] = {
        {"5", "5"}, {"+2", "5"}, {"-1", "2"}, {"-3", "0"}, {"+10", "7"}, {"9", "7"}, {"0", "0"},
        {"1", "1"}, {"+0", "3"}, {"-0", "3"}, {"+32767", "7"}, {"-32768", "0"},
        {" 3", "InvalidArgument: not a number"}, {"3px", "InvalidArgument: not a number"},
        {"", "InvalidArgument: not a number"}, {"+", "InvalidArgument: not a number"},
        {"32768", "OutOfRange: numeric overflow"}, {"-32769", "OutOfRange: numeric underflow"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(converted(toNumericFontSize, row.text), row.value) << row.text;
}

// Lengths, percentages and keywords map onto the 1..7 scale. A unitless "12" reads like "12px".
// The boundaries sit between 14px and 14.5px, and between 8pt and 8.01pt. em and % share their
// boundaries: 1.7em and 170% give 5, while 1.71em and 171% give 6. A zero mantissa escapes the
// exponent underflow, so "0.0000e-999px" gives 2.
TEST(ConvertTest, FontSizes)
{
    const Row rows[] = {
        {"12px", "2"}, {"16px", "3"}, {"21px", "5"}, {"30px", "6"}, {"1px", "2"}, {"12", "2"},
        {"14px", "2"}, {"14.5px", "3"}, {"28px", "5"}, {"-5px", "2"}, {"0", "2"},
        {"12pt", "3"}, {"8pt", "1"}, {"8.01pt", "2"}, {"20pt", "5"}, {"21pt", "6"},
        {"1in", "6"}, {"2pc", "6"}, {"1pc", "3"}, {"5mm", "4"}, {"0.5cm", "4"}, {"1cm", "6"},
        {"1em", "3"}, {"1.5EM", "5"}, {"0.5em", "1"}, {"0.7em", "1"}, {"1.1em", "3"}, {"1.7em", "5"},
        {"1.71em", "6"}, {".9em", "2"}, {"-1em", "1"}, {"1e0em", "3"},
        {"50%", "1"}, {"100%", "3"}, {"120%", "5"}, {"70%", "1"}, {"170%", "5"}, {"171%", "6"},
        {"%", "1"}, {"px", "InvalidArgument: invalid font size"}, {"-", "2"}, {"12p", "2"}, {"12e", "2"},
        {"Medium", "3"}, {"smaller", "1"}, {"xx-small", "1"}, {"x-large", "5"}, {"xx-large", "5"},
        {"larger", "5"}, {"mediumsmall", "1"},
        {"bold", "InvalidArgument: invalid font size"}, {"inherit", "InvalidArgument: invalid font size"},
        {"", "InvalidArgument: invalid font size"}, {"12px5", "InvalidArgument: not a number"},
        {" 12px", "InvalidArgument: not a number"}, {"1.2.3px", "InvalidArgument: not a number"},
        {"0x10px", "InvalidArgument: not a number"}, {"+-1px", "InvalidArgument: not a number"},
        {"1e999px", "OutOfRange: numeric overflow"}, {"1e-999px", "OutOfRange: numeric underflow"},
        {"0.0000e-999px", "2"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(converted(toFontSize, row.text), row.value) << row.text;
}

// Direction keywords ignore case but must match the whole text, so a leading blank fails.
TEST(ConvertTest, FloatDirections)
{
    const Row rows[] = {
        {"RIGHT", "right"}, {"left", "left"}, {"None", "none"},
        {"center", "InvalidArgument: invalid float direction"},
        {" left", "InvalidArgument: invalid float direction"},
        {"", "InvalidArgument: invalid float direction"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(converted(toFloatDirection, row.text), row.value) << row.text;
}

// Hex digits are accepted with or without '#', in 3 or 6 digits. Keywords ignore case. The rgb()
// form allows leading blanks and trailing text. The failure kind depends on the route taken: a '#'
// followed by non-hex text is "not a number", while two hex digits, or an unknown name without
// '#', is "invalid RGB color".
TEST(ConvertTest, Colours)
{
    const Row rows[] = {
        {"#FFCC00", "(255, 204, 0)"}, {"ffcc00", "(255, 204, 0)"}, {"#fc0", "(255, 204, 0)"},
        {"#ffcc0", "(255, 255, 204)"}, {"#12345678", "(18, 52, 86)"}, {"fff", "(255, 255, 255)"},
        {"red", "(255, 0, 0)"}, {"RED", "(255, 0, 0)"}, {"#red", "InvalidArgument: not a number"},
        {"rgb(0,128,255)", "(0, 128, 255)"}, {"RGB(0, 50%, 100%)", "(0, 127, 255)"},
        {"  rgb(1,2,3)x", "(1, 2, 3)"},
        {"#ab", "InvalidArgument: invalid RGB color"}, {"", "InvalidArgument: invalid RGB color"},
        {"zz", "InvalidArgument: invalid RGB color"}, {"ab", "InvalidArgument: invalid RGB color"},
        {"x rgb(1,2,3)", "MatchFailed: rgb expected"}, {"rgb", "MatchFailed: ( expected"},
        {"rgb(255,", "MatchFailed: RGB value expected"},
        {"rgb(300,0,0)", "ParseFailed: numeric overflow"},
        {"transparent", "InvalidArgument: not a number"}, {"reddish", "InvalidArgument: not a number"},
        {"#+f0000", "InvalidArgument: not a number"}, {"#-f0000", "InvalidArgument: not a number"},
        {"lightgray", "InvalidArgument: invalid RGB color"}, {"#lightgray", "InvalidArgument: not a number"},
        {"grey", "InvalidArgument: invalid RGB color"}, {"#a#bcdef1", "InvalidArgument: not a number"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(converted(toRgbColor, row.text), row.value) << row.text;
}

// On failure each wrapper returns false and resets its output. Colour becomes BLACK, a numeric
// size becomes 0, a font size becomes 3 and a direction becomes FLOAT_NONE.
TEST(ConvertTest, WrappersReportFailureAsFalseWithTheirDefaults)
{
    RgbColor color(9, 9, 9);
    EXPECT_FALSE(parseRgbColor("chucknorris", color));
    EXPECT_EQ(color, RgbColor::BLACK);
    color = RgbColor(9, 9, 9);
    EXPECT_FALSE(parseRgbColor("reddish", color));
    EXPECT_EQ(color, RgbColor::BLACK);
    color = RgbColor(9, 9, 9);
    // An rgb() form holding 100,000 nines fails instead of producing a colour.
    EXPECT_FALSE(parseRgbColor("rgb(" + std::string(100000, '9') + ")", color));
    EXPECT_EQ(color, RgbColor::BLACK);
    EXPECT_TRUE(parseRgbColor("Teal", color));
    EXPECT_EQ(color, RgbColor(0, 128, 128));

    short size = 9;
    EXPECT_FALSE(parseNumericFontSize("big", size));
    // The numeric wrapper's default is 0, whereas parseFontSize below resets to 3.
    EXPECT_EQ(size, 0);
    EXPECT_TRUE(parseNumericFontSize("+1", size));
    EXPECT_EQ(size, 4);
    size = 9;
    EXPECT_FALSE(parseFontSize("bold", size));
    EXPECT_EQ(size, 3);
    EXPECT_FALSE(parseFontSize("1e999px", size));
    EXPECT_EQ(size, 3);
    EXPECT_TRUE(parseFontSize("8pt", size));
    EXPECT_EQ(size, 1);

    FloatDirection direction = FLOAT_RIGHT;
    EXPECT_FALSE(parseFloatDirection("center", direction));
    EXPECT_EQ(direction, FLOAT_NONE);
    EXPECT_TRUE(parseFloatDirection("Right", direction));
    EXPECT_EQ(direction, FLOAT_RIGHT);
}
