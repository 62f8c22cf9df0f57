// Table helpers for the grammar tests: run a shim over a text and print the
// outcome as one string, so that each case is one line of a table.
#pragma once

#include "libio/InputStream.h"
#include "libio/IoException.h"
#include "libio/MemoryDevice.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace shim_table {

// Runs the shim that make() builds over the text. The result is the stored
// value as show() prints it and what is left unread after "|", or the
// failure: "!" for a hard one, "?" for a mismatch, then its message.
struct Case {
    std::string input;
    std::string result;
};

inline std::string run(const std::string& text, const std::function<void(tamrix::io::InputStream&)>& read,
                       const std::function<std::string()>& show)
{
    tamrix::io::MemoryDevice device(text);
    tamrix::io::InputStream stream(device);
    try {
        read(stream);
    } catch (const tamrix::io::MatchFailed& e) {
        return "?" + e.message();
    } catch (const tamrix::io::ParseFailed& e) {
        return "!" + e.message();
    }
    std::string rest;
    for (int c = stream.get(); c != -1; c = stream.get())
        rest += static_cast<char>(c);
    return show() + (rest.empty() ? "" : "|" + rest);
}

template <class Shim>
void table(const std::vector<Case>& cases, const std::function<std::string()>& show,
           const std::function<Shim()>& make)
{
    for (const Case& c : cases)
        EXPECT_EQ(c.result, run(c.input, [&](tamrix::io::InputStream& s) { s >> make(); }, show)) << c.input;
}

} // namespace shim_table
