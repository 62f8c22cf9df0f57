// One attribute value of a directory entry: nil (no value) or the bytes
// exactly as the server sent them, zero bytes included. The typed getters
// read the bytes as an unsigned or signed decimal, the LDAP Boolean
// "TRUE"/"FALSE", raw bytes or a floating-point number; a nil value or a
// text that does not convert is an LdapValueError naming the expected type.
// Ordered nil first, then by unsigned bytes. A plain copyable value.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tamrix {
namespace ldap {

class LdapValue {
public:
    static constexpr std::int32_t TYPE_NIL = 0;
    static constexpr std::int32_t TYPE_VALUE = 1;

    LdapValue();
    LdapValue(const char* data, std::size_t length);
    explicit LdapValue(const std::string& data);

    std::int32_t type() const { return m_type; }
    bool isNil() const { return m_type == TYPE_NIL; }
    const std::string& getString() const { return m_data; }

    std::uint64_t getUnsigned() const;
    std::int64_t getSigned() const;
    bool getBool() const;
    std::vector<unsigned char> getBinary() const;
    double getFloat() const;

    bool operator<(const LdapValue& other) const;

private:
    void refuseNil(const char* message) const;

    std::int32_t m_type;
    std::string m_data;
};

} // namespace ldap
} // namespace tamrix
