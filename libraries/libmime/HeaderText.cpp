/*
 * Decoding of encoded words walks the value with the parser shims. Runs of text without "=" are
 * copied as they are. Each "=" either begins an encoded word, which is decoded by its Q or B
 * encoding, or is copied alone. Extended parameters are gathered section by section from the
 * parameter map, and each encoded section is percent-decoded through the same hex routine that Q
 * words use.
 */
#include "libmime/HeaderText.h"

#include "libcodec/Base64Decoder.h"
#include "libio/InputStream.h"
#include "libio/IoException.h"
#include "libmime/MimeShims.h"
#include "libmime/TextInput.h"

#include <algorithm>
#include <vector>

namespace tamrix {
namespace mime {

namespace {

// Enough codec output room for short words; convert grows as needed.
const std::size_t CODEC_SIZE_HINT = 128;

// Gives the digit value of one hex character, or -1 so that the caller keeps the escape as
// written.
int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The escape character and two hex digits (either case) give one byte; an
// escape without two hex digits stays as written.
std::string hexDecode(const std::string& text, char escape)
{
    std::string result;
    result.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Both digits must lie inside the text. For "%41" (size 3), i = 0 passes 0 + 2 < 3 and
        // yields 'A', while a trailing "%4" is copied unchanged.
        if (text[i] == escape && i + 2 < text.size()) {
            const int high = hexValue(text[i + 1]);
            const int low = hexValue(text[i + 2]);
            if (high >= 0 && low >= 0) {
                result.push_back(static_cast<char>(high * 16 + low));
                i += 2;
                continue;
            }
        }
        result.push_back(text[i]);
    }
    return result;
}

std::string decodeWord(const std::string& encoding, const std::string& text)
{
    if (encoding == "q" || encoding == "Q") {
        // Not the body's quoted-printable: a word has no line to break, so a
        // "=" at its end is no soft line break but a bad sequence, kept.
        std::string underscored(text);
        // Underscores become blanks before the hex pass, so an encoded "=5F" still yields a
        // literal underscore.
        std::replace(underscored.begin(), underscored.end(), '_', ' ');
        return hexDecode(underscored, '=');
    }
    if (encoding == "b" || encoding == "B") {
        // Whitespace and invalid characters are skipped rather than thrown on, so a damaged word
        // still decodes.
        codec::Base64Decoder decoder(codec::IGNORE_WHITESPACE | codec::IGNORE_INVALID);
        return codec::convert(decoder, text, CODEC_SIZE_HINT);
    }
    // An unknown encoding letter gives the text back undecoded; the charset is never used here.
    return text;
}

} // namespace

std::string HeaderText::decodeEncodedWords(const std::string& value)
{
    // Any exception from the stream or a decoder returns the original value unchanged.
    try {
        TextInput input(value);
        io::InputStream& stream = input.stream();
        std::string result;
        std::string charset;
        std::string encoding;
        std::string text;
        while (stream.peek() >= 0) {
            if (stream.peek() != '=') {
                rfc2047_plain_text(text).parse(stream);
                result += text;
                continue;
            }
            try {
                rfc2047_encoded_word(charset, encoding, text).parse(stream);
            } catch (const io::MatchFailed&) {
                // The encoded-word shim has rewound to the "=", so consuming that one character
                // here guarantees progress.
                stream.get();
                result.push_back('=');
                continue;
            }
            result += decodeWord(encoding, text);
        }
        return result;
    } catch (...) {
        return value;
    }
}

std::string HeaderText::percentDecode(const std::string& text)
{
    return hexDecode(text, '%');
}

bool HeaderText::decodeExtendedParameter(const Parameters& parameters, const std::string& name,
                                         std::string& value)
{
    struct Section {
        std::string text;
        bool encoded;
    };
    std::vector<Section> sections;
    // Numbers are tried from 0 upward and reading stops at the first missing one. With name*0* and
    // name*1 present but no name*2, two sections are read. The starred key wins when both forms of
    // a number exist.
    for (unsigned long n = 0;; ++n) {
        const std::string key = name + "*" + std::to_string(n);
        auto plain = parameters.find(key);
        auto encoded = parameters.find(key + "*");
        if (encoded != parameters.end())
            sections.push_back(Section{encoded->second, true});
        else if (plain != parameters.end())
            sections.push_back(Section{plain->second, false});
        else
            break;
    }
    if (sections.empty()) {
        auto single = parameters.find(name + "*");
        if (single == parameters.end())
            return false;
        sections.push_back(Section{single->second, true});
    }
    value.clear();
    for (std::size_t i = 0; i < sections.size(); ++i) {
        std::string text = sections[i].text;
        if (!sections[i].encoded) {
            value += text;
            continue;
        }
        // Only the first section carries the charset'language' prefix, and without two quotes the
        // text is kept whole. For example, "utf-8'en'%41" leaves "%41", which decodes to "A".
        if (i == 0) {
            // charset ' language ' text
            const std::size_t first = text.find('\'');
            const std::size_t second = first == std::string::npos ? first : text.find('\'', first + 1);
            if (second != std::string::npos)
                text.erase(0, second + 1);
        }
        value += percentDecode(text);
    }
    return true;
}

} // namespace mime
} // namespace tamrix
