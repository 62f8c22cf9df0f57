// Fuzz target of the MIME parser and what reads parsed trees. The input is a
// mail. A tolerant parse must always succeed and give the bytes back
// unchanged; every entity's properties and decoded body must be readable;
// the written-out mail must parse again; after the 7-bit conversion no body,
// preamble or postamble may hold 8-bit bytes. A strict parse may fail only
// with io::ParseFailed. Any other outcome is a fault.
#include "libio/IoException.h"
#include "libio/OutputStream.h"
#include "libio/StringDevice.h"
#include "libmime/Email.h"
#include "libmime/MemoryStore.h"
#include "libmime/MimeShims.h"
#include "libmime/ParserFlags.h"
#include "libmime/TextInput.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

using namespace tamrix;
using namespace tamrix::mime;

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

std::string readAll(io::Device& device)
{
    std::string text;
    std::vector<char> buffer(4096);
    while (std::size_t n = device.read(buffer.data(), buffer.size()))
        text.append(buffer.data(), n);
    return text;
}

std::string dumped(const Entity& entity)
{
    std::string text;
    io::StringDevice device(text, io::OPEN_WRITE);
    io::OutputStream stream(device);
    entity.dump(stream);
    stream.flush();
    return text;
}

void readEverything(const Entity& entity)
{
    entity.contentType();
    entity.transferEncoding();
    entity.boundary();
    entity.charset();
    entity.filename();
    for (const Header::Field& field : entity.header()) {
        Header::stripCommentWhitespace(field.second);
        TextInput input(field.second);
        AddressList addresses;
        try {
            rfc2822_address_list(addresses).parse(input.stream());
        } catch (const io::ParseFailed&) {
        }
    }
    if (entity.numParts() == 0)
        readAll(*entity.read(ENCODING_TOLERANT));
    for (unsigned int i = 0; i < entity.numParts(); ++i)
        readEverything(entity.part(i));
}

base::SharedPtr<Store> storeOf(const std::string& text)
{
    return base::SharedPtr<Store>(new MemoryStore(text.data(), text.size()));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);

    Email email;
    email.parse(storeOf(text), allParserFlags(), 100);
    check(!email.isModified());
    check(readAll(*email.rawDevice()) == text);
    readEverything(email);

    Email again;
    again.parse(storeOf(dumped(email)), allParserFlags(), 100);

    Email converted(email);
    converted.convertToAscii();
    const AsciiResultSet ascii = converted.isAscii();
    check(!(ascii & NON_ASCII_BODY) && !(ascii & NON_ASCII_PREAMBLE) && !(ascii & NON_ASCII_POSTAMBLE));
    dumped(converted);

    Email strict;
    try {
        strict.parse(storeOf(text), ParserFlagSet(), Entity::UNLIMITED_DEPTH);
        check(readAll(*strict.rawDevice()) == text);
    } catch (const io::ParseFailed&) {
    }
    return 0;
}
