/*
 * Holds one attribute value as bytes, or as nil when it was built without data. It converts the
 * value on request to integers, a boolean, bytes or a floating point number. Each getter first
 * refuses nil, and every conversion failure becomes an LdapValueError with its own text. The order
 * sorts by kind first, then bytewise.
 */
#include "libldap/LdapValue.h"

#include "libbase/Convert.h"
#include "libldap/LdapError.h"

#include <locale>
#include <sstream>
#include <tuple>

namespace tamrix {
namespace ldap {

LdapValue::LdapValue() : m_type(TYPE_NIL) {}

// Takes length bytes, so embedded zero bytes are kept and data need not be terminated.
LdapValue::LdapValue(const char* data, std::size_t length) : m_type(TYPE_VALUE), m_data(data, length) {}

LdapValue::LdapValue(const std::string& data) : m_type(TYPE_VALUE), m_data(data) {}

// Only the nil state is refused here. An empty string is a value, and each getter handles it
// itself.
void LdapValue::refuseNil(const char* message) const
{
    if (isNil())
        throw LdapValueError(message, __FILE__, __LINE__);
}

std::uint64_t LdapValue::getUnsigned() const
{
    refuseNil("Expected unsigned integer, nil seen.");
    try {
        // Any debug::Exception from the decimal conversion is rethrown as LdapValueError, so
        // callers need catch only the directory errors.
        return base::strtoi<unsigned long long>(m_data, 10);
    } catch (const debug::Exception&) {
        throw LdapValueError("Cannot convert value to unsigned integer.", __FILE__, __LINE__);
    }
}

std::int64_t LdapValue::getSigned() const
{
    refuseNil("Expected signed integer, nil seen.");
    try {
        return base::strtoi<long long>(m_data, 10);
    } catch (const debug::Exception&) {
        throw LdapValueError("Cannot convert value to signed integer.", __FILE__, __LINE__);
    }
}

bool LdapValue::getBool() const
{
    refuseNil("Expected boolean, nil seen.");
    // The match is exact and case-sensitive: "true" or "True" fails with the conversion error.
    if (m_data == "TRUE")
        return true;
    if (m_data == "FALSE")
        return false;
    throw LdapValueError("Cannot convert value to boolean.", __FILE__, __LINE__);
}

std::vector<unsigned char> LdapValue::getBinary() const
{
    refuseNil("Expected binary, nil seen.");
    // Copies the raw bytes as they are, with no decoding; an empty value gives an empty vector.
    return std::vector<unsigned char>(m_data.begin(), m_data.end());
}

double LdapValue::getFloat() const
{
    refuseNil("Expected floating point number, nil seen.");
    if (m_data.empty())
        throw LdapValueError("Cannot convert empty value to floating point number.", __FILE__, __LINE__);
    // The filter refuses exponents and spaces: "1e5" and " 1" both throw here. A text such as "-"
    // passes the filter, but the extraction below fails on it, so it reads as 0.0.
    if (m_data.find_first_not_of("0123456789.+-") != std::string::npos)
        throw LdapValueError("Illegal character for a floating point number.", __FILE__, __LINE__);
    // The longest number at the start counts, in the "C" notation whatever
    // the process's locale; a text without one reads as 0.
    std::istringstream stream(m_data);
    // Without the classic locale, a process locale using "," for decimals would stop reading "2.5"
    // at the ".".
    stream.imbue(std::locale::classic());
    double value = 0.0;
    if (!(stream >> value))
        return 0.0;
    return value;
}

bool LdapValue::operator<(const LdapValue& other) const
{
    // std::string compares through char_traits<char>, which orders as
    // unsigned bytes.
    return std::tie(m_type, m_data) < std::tie(other.m_type, other.m_data);
}

} // namespace ldap
} // namespace tamrix
