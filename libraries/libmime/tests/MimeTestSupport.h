// Helpers of the MIME tests: parsing a text, reading devices and writing
// entities into strings, and turning LF line ends into CR LF.
#pragma once

#include "libbase/SharedPtr.h"
#include "libio/Device.h"
#include "libio/OutputStream.h"
#include "libio/StringDevice.h"
#include "libmime/Email.h"
#include "libmime/Entity.h"
#include "libmime/MemoryStore.h"
#include "libmime/ParserFlags.h"

#include <string>
#include <vector>

namespace tamrix {
namespace mime_test {

// Wraps the text's bytes in a MemoryStore, so parsed entities read their headers and bodies from
// that store.
inline base::SharedPtr<mime::Store> storeOf(const std::string& text)
{
    return base::SharedPtr<mime::Store>(new mime::MemoryStore(text.data(), text.size()));
}

// Defaults to every tolerance flag and no depth limit; any exception thrown by parse reaches the
// caller.
inline mime::Email parsed(const std::string& text, const mime::ParserFlagSet& flags = mime::allParserFlags(),
                          unsigned int depth = mime::Entity::UNLIMITED_DEPTH)
{
    mime::Email email;
    email.parse(storeOf(text), flags, depth);
    return email;
}

inline std::string readAll(io::Device& device)
{
    std::string result;
    std::vector<char> buffer(4096);
    // Reads 4096-byte chunks until a read returns 0, so the device is drained from its current
    // position to its end.
    while (std::size_t n = device.read(buffer.data(), buffer.size()))
        result.append(buffer.data(), n);
    return result;
}

inline std::string readAll(const base::SharedPtr<io::Device>& device)
{
    return readAll(*device);
}

inline std::string readAll(const base::SharedPtr<io::SeekableDevice>& device)
{
    return readAll(*device);
}

inline std::string dumped(const mime::Entity& entity)
{
    std::string text;
    {
        io::StringDevice device(text, io::OPEN_WRITE);
        io::OutputStream stream(device);
        entity.dump(stream);
        stream.flush();
    }
    return text;
}

inline std::string dumpedBody(const mime::Entity& entity)
{
    std::string text;
    {
        io::StringDevice device(text, io::OPEN_WRITE);
        io::OutputStream stream(device);
        entity.dumpBody(stream);
        stream.flush();
    }
    return text;
}

inline std::string crlf(const std::string& text)
{
    // Puts a CR before every LF, e.g. "a\nb" becomes "a\r\nb"; an existing CR LF would become CR
    // CR LF, so the input is expected to use LF only.
    std::string result;
    for (char c : text) {
        if (c == '\n')
            result.push_back('\r');
        result.push_back(c);
    }
    return result;
}

inline std::string rawBody(const mime::Entity& entity)
{
    return readAll(entity.readRaw());
}

// Unlike rawBody, which returns the bytes as stored, this reads the body through the decoding that
// the mode selects, tolerant by default.
inline std::string decodedBody(const mime::Entity& entity, mime::EncodingMode mode = mime::ENCODING_TOLERANT)
{
    return readAll(entity.read(mode));
}

} // namespace mime_test
} // namespace tamrix
