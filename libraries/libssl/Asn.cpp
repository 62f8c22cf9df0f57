/*
 * Converts OpenSSL ASN.1 values into library types: object identifiers and strings into
 * std::string, bit strings into bytes, integers into int, and UTC or generalized times into
 * base::Timestamp. Both text conversions clear the OpenSSL error stack before the call, so a
 * failure turns that call's errors into a TlsError. Time texts are checked for length and a
 * trailing Z, then split into fixed-width digit fields. The fields are range-checked before a UTC
 * DateTime is built.
 */
#include "libssl/Asn.h"

#include "libbase/Ascii.h"
#include "libbase/Convert.h"
#include "libbase/DateTime.h"
#include "libbase/Timezone.h"
#include "libssl/OpenSslErrorStack.h"
#include "libssl/TlsError.h"

#include <openssl/asn1.h>
#include <openssl/crypto.h>
#include <openssl/objects.h>

#include <cstdint>

namespace tamrix {
namespace ssl {

namespace {

const int OBJECT_TEXT_SIZE = 80;

// A field of exactly that many decimal digits: no sign, no blank.
uint32_t field(const std::string& text, std::string::size_type& position, std::string::size_type length)
{
    uint32_t value = 0;
    // Precondition: position + length lies within text, which toTimestamp ensures by checking the
    // total length first; at most four digits are read, so the value cannot overflow.
    for (std::string::size_type i = position; i < position + length; ++i) {
        if (!base::ascii::isDigit(static_cast<unsigned char>(text[i])))
            throw TlsError("not a number", __FILE__, __LINE__);
        value = value * 10 + static_cast<uint32_t>(text[i] - '0');
    }
    position += length;
    return value;
}

void checkRange(uint32_t value, uint32_t low, uint32_t high)
{
    if (value < low || value > high)
        throw TlsError("value out of range", __FILE__, __LINE__);
}

base::Timestamp parseTime(const std::string& text, std::string::size_type yearLength)
{
    std::string::size_type position = 0;
    uint32_t year = field(text, position, yearLength);
    const uint32_t month = field(text, position, 2);
    const uint32_t day = field(text, position, 2);
    const uint32_t hour = field(text, position, 2);
    const uint32_t minute = field(text, position, 2);
    const uint32_t second = field(text, position, 2);
    // Two-digit years pivot at 50: '49' becomes 2049 and '50' becomes 1950.
    if (year <= 49)
        year += 2000;
    else if (year <= 99)
        year += 1900;
    checkRange(month, 1, 12);
    // The day limit depends on month and year, so 29 February passes only in a leap year.
    checkRange(day, 1,
               static_cast<uint32_t>(base::DateTime::daysInMonth(static_cast<int32_t>(year),
                                                                 static_cast<int32_t>(month))));
    checkRange(hour, 0, 23);
    checkRange(minute, 0, 59);
    checkRange(second, 0, 59);
    // Checked after the pivot, so only four-digit years before 1970 are refused here.
    if (year < 1970)
        throw TlsError("timestamp before 1970 or after 2038 not supported", __FILE__, __LINE__);
    return base::Timestamp(base::DateTime(static_cast<int32_t>(year), static_cast<int32_t>(month),
                                          static_cast<int32_t>(day), static_cast<int32_t>(hour),
                                          static_cast<int32_t>(minute), static_cast<double>(second),
                                          base::Timezone(base::Timezone::UTC)));
}

} // namespace

std::string toString(const ASN1_OBJECT* object)
{
    char buffer[OBJECT_TEXT_SIZE];
    // Cleared first so that the error thrown below carries only this call's entries.
    OpenSslErrorStack::clear();
    if (OBJ_obj2txt(buffer, OBJECT_TEXT_SIZE, object, 0) < 0)
        throw OpenSslErrorStack().toTlsError(__FILE__, __LINE__);
    // OBJ_obj2txt reports the full length even when it truncates; the explicit terminator keeps
    // the copy within the buffer.
    buffer[OBJECT_TEXT_SIZE - 1] = '\0';
    return buffer;
}

std::string toString(const ASN1_STRING* string)
{
    unsigned char* utf8 = nullptr;
    OpenSslErrorStack::clear();
    // ASN1_STRING_to_UTF8 allocates the UTF-8 copy, which is copied into a std::string and then
    // released with OPENSSL_free.
    const int length = ASN1_STRING_to_UTF8(&utf8, string);
    if (length < 0)
        throw OpenSslErrorStack().toTlsError(__FILE__, __LINE__);
    const std::string text(reinterpret_cast<const char*>(utf8), static_cast<std::size_t>(length));
    OPENSSL_free(utf8);
    return text;
}

std::vector<unsigned char> toVector(const ASN1_STRING* bits)
{
    // A null string and a string without data are both refused; otherwise all of its bytes are
    // copied.
    const unsigned char* data = bits != nullptr ? ASN1_STRING_get0_data(bits) : nullptr;
    if (data == nullptr)
        throw TlsError("ASN.1 bit string is empty", __FILE__, __LINE__);
    return std::vector<unsigned char>(data, data + ASN1_STRING_length(bits));
}

int toInteger(const ASN1_INTEGER* integer)
{
    return base::numeric_cast<int>(ASN1_INTEGER_get(integer));
}

base::Timestamp toTimestamp(const ASN1_STRING* time)
{
    return toTimestamp(toString(time));
}

base::Timestamp toTimestamp(const std::string& text)
{
    // The text must end in Z, in either case. 13 characters mean YYMMDDHHMMSSZ and 15 mean
    // YYYYMMDDHHMMSSZ; the Z is never read as a field.
    if (text.empty() || (text.back() != 'Z' && text.back() != 'z'))
        throw TlsError("invalid time format", __FILE__, __LINE__);
    std::string::size_type yearLength;
    if (text.size() == 15)
        yearLength = 4;
    else if (text.size() == 13)
        yearLength = 2;
    else
        throw TlsError("invalid time format", __FILE__, __LINE__);
    // Any error from parseTime, such as a non-digit or an out-of-range field, is handed to
    // debug::rethrow with the text 'invalid time format'.
    try {
        return parseTime(text, yearLength);
    } catch (...) {
        debug::rethrow<TlsError>("invalid time format");
    }
}

} // namespace ssl
} // namespace tamrix
