// An input stream over a whole text in memory that can go back to any
// position of it, for the grammars of header values, whose alternatives may
// have to go back further than a stream's usual history. Given the text,
// which must outlive the object (it is not copied); its buffer is twice the
// text's size. Never fails but for memory.
#pragma once

#include "libio/InputStream.h"
#include "libio/MemoryDevice.h"

#include <string>

namespace tamrix {
namespace mime {

class TextInput {
public:
    explicit TextInput(const std::string& text);
    ~TextInput();

    TextInput(const TextInput&) = delete;
    TextInput& operator=(const TextInput&) = delete;

    io::InputStream& stream() { return m_stream; }

private:
    io::MemoryDevice m_device;
    io::InputStream m_stream;
};

} // namespace mime
} // namespace tamrix
