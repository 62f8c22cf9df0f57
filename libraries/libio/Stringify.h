// Values as text: stringify replaces the content of the given string with
// the value's text. Strings are copied, integers written as decimal
// numbers. Nothing fails but memory.
#pragma once

#include <string>

namespace tamrix {
namespace io {

void stringify(const char* value, std::string& text);
void stringify(const std::string& value, std::string& text);
void stringify(signed char value, std::string& text);
void stringify(unsigned char value, std::string& text);
void stringify(short value, std::string& text);
void stringify(unsigned short value, std::string& text);
void stringify(int value, std::string& text);
void stringify(unsigned int value, std::string& text);
void stringify(long value, std::string& text);
void stringify(unsigned long value, std::string& text);

} // namespace io
} // namespace tamrix
