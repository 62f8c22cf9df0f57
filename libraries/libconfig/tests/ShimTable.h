// Table helpers for the grammar tests: run a shim over a text and print the
// outcome as one string, so that each case is one line of a table.
//
// Given a text and either a shim or a function that reads the stream, run()
// gives the stored value as show() prints it and what is left unread after
// "|", or the failure: "?" and its message for a mismatch (MatchFailed), "!"
// and its message for a hard one (any other ParseFailed). Without show() the
// value part is empty: the test looks at its record itself. failure() is the
// short form for whole sections: "" when the text parses, else the bare
// message of the failure. Anything that is not a ParseFailed passes through.
#pragma once

#include "libio/InputShim.h"
#include "libio/InputStream.h"
#include "libio/IoException.h"
#include "libio/MemoryDevice.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace shim_table {

using Read = std::function<void(tamrix::io::InputStream&)>;
using Show = std::function<std::string()>;

struct Case {
    std::string input;
    std::string result;
};

inline std::string run(const std::string& text, const Read& read, const Show& show)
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

inline std::string run(const std::string& text, const tamrix::io::input_shim& shim, const Show& show)
{
    return run(text, [&](tamrix::io::InputStream& stream) { stream >> shim; }, show);
}

inline std::string run(const std::string& text, const tamrix::io::input_shim& shim)
{
    return run(text, shim, [] { return std::string(); });
}

// Each case runs a fresh shim from make(), so make() may also reset targets.
template <class Shim>
void table(const std::vector<Case>& cases, const Show& show, const std::function<Shim()>& make)
{
    for (const Case& c : cases)
        EXPECT_EQ(c.result, run(c.input, [&](tamrix::io::InputStream& s) { s >> make(); }, show)) << c.input;
}

inline std::string failure(const std::string& text, const Read& read)
{
    tamrix::io::MemoryDevice device(text);
    tamrix::io::InputStream stream(device);
    try {
        read(stream);
    } catch (const tamrix::io::ParseFailed& e) {
        return e.message();
    }
    return std::string();
}

inline std::string failure(const std::string& text, const tamrix::io::input_shim& shim)
{
    return failure(text, [&](tamrix::io::InputStream& stream) { stream >> shim; });
}

} // namespace shim_table
