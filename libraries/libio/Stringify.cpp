/*
 * Replaces a string's content with a value's text. Strings are assigned as they are, and each
 * integer type goes through base::itostr in base 10, with the type named explicitly.
 */
#include "libio/Stringify.h"

#include "libbase/Convert.h"

namespace tamrix {
namespace io {

// value must point to a null-terminated string; the copy ends at its first null byte.
void stringify(const char* value, std::string& text)
{
    text = value;
}

void stringify(const std::string& value, std::string& text)
{
    text = value;
}

void stringify(signed char value, std::string& text)
{
    // The template argument keeps a char-sized value a number, so it is written as decimal digits
    // and not as a character.
    text = base::itostr<signed char>(value, 10, 0);
}

void stringify(unsigned char value, std::string& text)
{
    text = base::itostr<unsigned char>(value, 10, 0);
}

void stringify(short value, std::string& text)
{
    text = base::itostr<short>(value, 10, 0);
}

void stringify(unsigned short value, std::string& text)
{
    text = base::itostr<unsigned short>(value, 10, 0);
}

void stringify(int value, std::string& text)
{
    text = base::itostr<int>(value, 10, 0);
}

void stringify(unsigned int value, std::string& text)
{
    text = base::itostr<unsigned int>(value, 10, 0);
}

void stringify(long value, std::string& text)
{
    text = base::itostr<long>(value, 10, 0);
}

void stringify(unsigned long value, std::string& text)
{
    text = base::itostr<unsigned long>(value, 10, 0);
}

} // namespace io
} // namespace tamrix
