/*
 * Converts the TEXT_MODE option between its enum value and its protocol word through two
 * hand-written mappings that must agree with each other. ASCII_PRINT is the fallback in both
 * directions.
 */
#include "libantivirus/TextMode.h"

namespace tamrix {
namespace antivirus {

const char* textModeWord(TextMode mode)
{
    switch (mode) {
    case TEXT_MODE_LOCALE:
        return "LOCALE";
    case TEXT_MODE_UTF8:
        return "UTF-8";
    case TEXT_MODE_ANSI:
        return "ANSI";
    default:
        // Covers TEXT_MODE_ASCII_PRINT as well as any number outside the enum.
        return "ASCII_PRINT";
    }
}

TextMode findTextMode(const std::string& word)
{
    if (word == "LOCALE")
        return TEXT_MODE_LOCALE;
    if (word == "UTF-8")
        return TEXT_MODE_UTF8;
    if (word == "ANSI")
        return TEXT_MODE_ANSI;
    return TEXT_MODE_ASCII_PRINT;
}

} // namespace antivirus
} // namespace tamrix
