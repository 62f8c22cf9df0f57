// One test result of a noc request: the test's name, texts, numbers and
// parameters.
#pragma once

#include "libsvproto/SerializableStruct.h"

#include <cstdint>
#include <map>
#include <string>

namespace tamrix {
namespace svproto {

class NocTestResult : public virtual SerializableStruct {
public:
    NocTestResult();
    ~NocTestResult() override;

    // 702, at most 8192 bytes: name of the test ("spamRate")
    std::string name;
    // 703, at most 8192 bytes: second text of the test
    std::string text;
    // 704: first number of the test
    std::uint32_t number = 0;
    // 705: value of the test
    std::uint32_t value = 0;
    // 706, at most 1024 entries: text parameters
    std::map<std::string, std::string> texts;
    // 707, at most 1024 entries: numeric parameters
    std::map<std::string, std::uint32_t> numbers;

protected:
    void enregisterAll() override;
};

} // namespace svproto
} // namespace tamrix
