// Fuzzes the BER readers of the SNMP agent: the first byte chooses the
// element (length, integer, unsigned, 64-bit unsigned, object id, octet
// string, or a typed value), the rest is its input. A value that decodes
// and can be written again must read back equal.
#include "libio/InputStream.h"
#include "libio/MemoryDevice.h"
#include "libio/OutputStream.h"
#include "libio/VectorDevice.h"
#include "libsnmp/data/Value.h"
#include "libsnmp/shims/Asn1Shims.h"
#include "libsnmp/shims/SmiShims.h"
#include "libsnmp/shims/ValueShim.h"

#include <cstdint>
#include <cstdlib>
#include <exception>
#include <vector>

using namespace tamrix;
using namespace tamrix::snmp;

namespace {

// The value read from bytes, or false when they do not decode.
bool readValue(const std::vector<unsigned char>& bytes, data::Value& value)
{
    try {
        io::MemoryDevice device(bytes.data(), bytes.size());
        io::InputStream stream(device);
        data::ValueType type = data::VALUE_NULL;
        stream >> shims::in::value_type_shim(type) >> shims::in::value_shim(value, type);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

void checkValue(const unsigned char* data, size_t size)
{
    data::Value value;
    if (!readValue(std::vector<unsigned char>(data, data + size), value))
        return;
    std::vector<unsigned char> written;
    try {
        io::VectorDevice device(written, io::OPEN_WRITE | io::OPEN_APPEND);
        io::OutputStream stream(device);
        stream << shims::out::value_type_shim(value.type()) << shims::out::value_shim(value);
        stream.flush();
    } catch (const std::exception&) {
        return; // an empty object id reads but cannot be written
    }
    data::Value again;
    if (!readValue(written, again) || !(again == value))
        std::abort();
}

template <class Shim, class Target>
void parse(const unsigned char* data, size_t size)
{
    Target target{};
    try {
        io::MemoryDevice device(data, size);
        io::InputStream stream(device);
        stream >> Shim(target);
    } catch (const std::exception&) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const unsigned char* input = data + 1;
    const size_t length = size - 1;
    switch (data[0] % 7) {
    case 0:
        parse<shims::in::asn1_length, uint32_t>(input, length);
        break;
    case 1:
        parse<shims::in::smi_integer32, int32_t>(input, length);
        break;
    case 2:
        parse<shims::in::smi_unsigned32, uint32_t>(input, length);
        break;
    case 3:
        parse<shims::in::smi_unsigned64, uint64_t>(input, length);
        break;
    case 4:
        parse<shims::in::smi_object_id, data::ObjectId>(input, length);
        break;
    case 5:
        parse<shims::in::smi_octet_string, data::OctetString>(input, length);
        break;
    default:
        checkValue(input, length);
        break;
    }
    return 0;
}
