// Decoding of the texts inside header values that name attachments: RFC
// 2047 encoded words ("=?charset?Q?...?=" and "=?charset?B?...?=") and RFC
// 2231 parameters ("name*=charset'language'%xx..." and the continuations
// "name*0", "name*1*", ...). Given raw parameter values as the parameter
// grammar read them; produces the decoded bytes in the charset they were
// written in (nothing is converted between charsets). Never fails: what
// cannot be decoded stays as it was.
#pragma once

#include <map>
#include <string>

namespace tamrix {
namespace mime {

class HeaderText {
public:
    typedef std::map<std::string, std::string> Parameters;

    // A Q word's "_" is a blank and "=" with two hex digits a byte (any
    // other "=" kept, the last one of the word too), a B word's text Base64
    // (stray characters skipped), a word of another encoding keeps its text;
    // white space between two encoded words is dropped, other white space
    // stays; a "=" that begins no encoded word stays.
    static std::string decodeEncodedWords(const std::string& value);

    // The RFC 2231 value of the parameter name (lower case) from parameters
    // whose keys are lower case: the continuations name*0, name*1, ... (each
    // with or without a trailing "*" that marks percent-encoding) up to the
    // first missing number, else name*. The charset and language in front of
    // the first encoded section are dropped. False when the parameter has no
    // RFC 2231 form.
    static bool decodeExtendedParameter(const Parameters& parameters, const std::string& name,
                                        std::string& value);

    // %xx escapes (either case) decoded; a "%" without two hex digits stays.
    static std::string percentDecode(const std::string& text);
};

} // namespace mime
} // namespace tamrix
