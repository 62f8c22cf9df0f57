// One entry of the calling thread's OpenSSL error queue: OpenSSL's packed
// error code, the OpenSSL source file and line that raised it, and the
// library, function and reason texts OpenSSL has for it. Texts OpenSSL does
// not know stay null and print as "unknown". Never fails.
#pragma once

#include <string>

namespace tamrix {
namespace ssl {

class OpenSslError {
public:
    // OpenSSL 3 records the raising function with the entry instead of
    // keeping a table of function codes; it is passed as function.
    OpenSslError(unsigned long code, const char* file, int line, const char* function = nullptr);

    // Appends "library:file:line:function:reason".
    void appendMessage(std::string& text) const;

    unsigned long code;
    const char* file;
    int line;
    const char* library;
    const char* function;
    const char* reason;
};

} // namespace ssl
} // namespace tamrix
