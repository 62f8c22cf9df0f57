// The daemon's "TEXT_MODE" option: how it writes names and alert texts.
// Given a mode, gives its word; given a word, its mode: "LOCALE", "UTF-8" and
// "ANSI" are themselves, every other text (and every other mode number) is
// "ASCII_PRINT".
#pragma once

#include <string>

namespace tamrix {
namespace antivirus {

enum TextMode : int {
    TEXT_MODE_LOCALE = 0,
    TEXT_MODE_ASCII_PRINT = 1,
    TEXT_MODE_UTF8 = 2,
    TEXT_MODE_ANSI = 3
};

const char* textModeWord(TextMode mode);
TextMode findTextMode(const std::string& word);

} // namespace antivirus
} // namespace tamrix
