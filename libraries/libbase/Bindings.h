// Named text values that fill the %(name) placeholders of log lines, reply
// texts and header templates: an ordered map from name to value, names
// compared as byte strings. Given values as text, character strings or
// unsigned numbers (as decimal text). Only get() of an unbound name fails,
// with debug::InvalidArgumentException.
#pragma once

#include <map>
#include <string>
#include <type_traits>

namespace tamrix {
namespace base {

class Bindings {
public:
    void set(const std::string& name, const std::string& value);
    void set(const std::string& name, const char* value);

    template <class T,
              class = typename std::enable_if<std::is_integral<T>::value &&
                                              std::is_unsigned<T>::value &&
                                              !std::is_same<T, bool>::value>::type>
    void set(const std::string& name, T value)
    {
        set(name, std::to_string(value));
    }

    std::string get(const std::string& name) const;
    std::string get(const std::string& name, const std::string& defaultValue) const;
    // An unbound name is no error.
    void unset(const std::string& name);

    // The other map's values win on equal names.
    Bindings& merge(const Bindings& other);

    Bindings clone() const { return *this; }
    void clear() { m_values.clear(); }
    bool empty() const { return m_values.empty(); }
    void swap(Bindings& other) { m_values.swap(other.m_values); }

private:
    std::map<std::string, std::string> m_values;
};

} // namespace base
} // namespace tamrix
