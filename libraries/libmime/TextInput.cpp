#include "libmime/TextInput.h"

namespace tamrix {
namespace mime {

// The whole text fits the buffer, and the history keeps all of it even when
// the stream looks past its end.
TextInput::TextInput(const std::string& text)
    : m_device(text), m_stream(m_device, text.size() + 1, text.size() + 1)
{
}

TextInput::~TextInput() = default;

} // namespace mime
} // namespace tamrix
