// A piece of HTML that does not fit the tokeniser's grammar ("'>' expected",
// "Empty sequence") or a character reference that cannot be decoded
// ("Invalid entity"). The library catches it itself and turns the bytes
// concerned into text; it never reaches the callers of the tree builder.
#pragma once

#include "libdebug/Exception.h"

#include <string>

namespace tamrix {
namespace html {

class ParseFailure : public debug::Exception {
public:
    ParseFailure(const std::string& message, const char* file, unsigned int line);
    ~ParseFailure() override;
};

} // namespace html
} // namespace tamrix
