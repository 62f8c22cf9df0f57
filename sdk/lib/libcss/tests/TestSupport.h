// Helpers of the CSS library's tests: the outcome of a call as one text
// (the failure's kind and message, or "ok"), maps and colours written like
// Python literals, CPU time, and a runner for Python scripts under
// /usr/bin/python3.
#pragma once

#include "libcss/RgbColor.h"
#include "libcss/Style.h"
#include "libdebug/Exception.h"
#include "libio/IoException.h"

#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <ostream>
#include <sstream>
#include <string>
#include <unistd.h>

namespace tamrix {
namespace css {

// Lets the test framework print colours.
inline void PrintTo(const RgbColor& color, std::ostream* out)
{
    *out << "(" << int(color.red) << ", " << int(color.green) << ", " << int(color.blue) << ")";
}

namespace test {

// "ok", or the most specific kind of the failure and its message, e.g.
// "MatchFailed: CSS atom expected".
inline std::string outcome(const std::function<void()>& call)
{
    try {
        call();
        return "ok";
    } catch (const io::SizeExceeded& e) {
        return "SizeExceeded: " + e.message();
    } catch (const io::MatchFailed& e) {
        return "MatchFailed: " + e.message();
    } catch (const io::ParseFailed& e) {
        return "ParseFailed: " + e.message();
    } catch (const io::RewindFailed& e) {
        return "RewindFailed: " + e.message();
    } catch (const io::IoException& e) {
        return "IoException: " + e.message();
    } catch (const debug::InvalidArgumentException& e) {
        return "InvalidArgument: " + e.message();
    } catch (const debug::OutOfRangeException& e) {
        return "OutOfRange: " + e.message();
    } catch (const debug::Exception& e) {
        return "Exception: " + e.message();
    }
}

// {'a': 'b', 'c': 'd'}
inline std::string dump(const std::map<std::string, std::string>& map)
{
    std::string text = "{";
    for (const auto& entry : map) {
        if (text.size() > 1)
            text += ", ";
        text += "'" + entry.first + "': '" + entry.second + "'";
    }
    return text + "}";
}

inline std::string dump(const RgbColor& color)
{
    return "(" + std::to_string(color.red) + ", " + std::to_string(color.green) + ", " +
           std::to_string(color.blue) + ")";
}

// The set fields only, e.g. "fg(255, 0, 0) size 1".
inline std::string dump(const Style& style)
{
    std::string text;
    auto add = [&text](const std::string& item) { text += (text.empty() ? "" : " ") + item; };
    if (style.hasForegroundColor())
        add("fg" + dump(style.foregroundColor()));
    if (style.hasBackgroundColor())
        add("bg" + dump(style.backgroundColor()));
    if (style.hasFontSize())
        add("size " + std::to_string(style.fontSize()));
    if (style.hasFloatDirection())
        add("float " + std::to_string(style.floatDirection()));
    return text.empty() ? "-" : text;
}

inline std::string dump(const std::map<std::string, Style>& styles)
{
    std::string text = "{";
    for (const auto& entry : styles) {
        if (text.size() > 1)
            text += ", ";
        text += "'" + entry.first + "': " + dump(entry.second);
    }
    return text + "}";
}

inline double cpuSeconds()
{
    timespec now;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

inline bool haveTinycss2()
{
    return access("/usr/bin/python3", X_OK) == 0 &&
           std::system("/usr/bin/python3 -c 'import tinycss2' >/dev/null 2>&1") == 0;
}

// Runs the script with the input file's name and the output file's name as
// arguments; the output's text, or "" with ok false when the script failed.
inline std::string runPython(const std::string& script, const std::string& input, bool& ok)
{
    const std::string dir = std::string(TAMRIX_TEST_BINARY_DIR) + "/python-" + std::to_string(getpid());
    const std::string scriptPath = dir + ".py";
    const std::string inputPath = dir + ".in";
    const std::string outputPath = dir + ".out";
    std::ofstream(scriptPath, std::ios::binary) << script;
    std::ofstream(inputPath, std::ios::binary) << input;
    const std::string command = "timeout 120 /usr/bin/python3 '" + scriptPath + "' '" + inputPath +
                                "' '" + outputPath + "'";
    ok = std::system(command.c_str()) == 0;
    std::ifstream in(outputPath, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    std::remove(scriptPath.c_str());
    std::remove(inputPath.c_str());
    std::remove(outputPath.c_str());
    return ok ? text.str() : std::string();
}

} // namespace test
} // namespace css
} // namespace tamrix
