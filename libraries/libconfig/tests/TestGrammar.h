// A small configuration grammar for the tests: top-level <test> sections
// with "name" (quoted string) and "path" (quoted path) lines and nested
// <inner> blocks with "value" lines; everything read is recorded in order.
#pragma once

#include "libconfig/BadDirective.h"
#include "libconfig/ConfigFileShim.h"
#include "libconfig/QuotedPath.h"
#include "libconfig/QuotedString.h"
#include "libconfig/SectionShim.h"
#include "libconfig/ValueLine.h"
#include "libio/InputShims.h"
#include "libio/InputStream.h"
#include "libio/MemoryDevice.h"

#include <string>
#include <vector>

namespace tamrix {
namespace config {
namespace test {

class InnerSection : public input_shims::section_shim {
public:
    explicit InnerSection(std::vector<std::string>& values) : section_shim("Inner"), m_values(values) {}

    void parseCommand(const std::string& keyword, io::InputStream& stream) const override
    {
        if (keyword != "value")
            return section_shim::parseCommand(keyword, stream);
        std::string text;
        stream >> input_shims::value_line(input_shims::quoted_string(text), "Value");
        m_values.push_back("inner:" + text);
    }

private:
    std::vector<std::string>& m_values;
};

class TestSection : public input_shims::section_shim {
public:
    explicit TestSection(std::vector<std::string>& values) : section_shim("test"), m_values(values) {}

    void parseCommand(const std::string& keyword, io::InputStream& stream) const override
    {
        if (keyword == "name") {
            std::string text;
            stream >> input_shims::value_line(input_shims::quoted_string(text), "Name");
            m_values.push_back(text);
        } else if (keyword == "path") {
            io::Path path;
            stream >> input_shims::value_line(input_shims::quoted_path(path), "Path");
            m_values.push_back("path:" + path.toString());
        } else {
            section_shim::parseCommand(keyword, stream);
        }
    }

    void parseSubsection(const std::string& name, io::InputStream& stream) const override
    {
        if (name != "inner")
            return section_shim::parseSubsection(name, stream);
        stream >> InnerSection(m_values);
    }

private:
    std::vector<std::string>& m_values;
};

class TestGrammar : public input_shims::config_file_shim {
public:
    void parseFragment(io::InputStream& stream) const override
    {
        ++fragments;
        if (stream.peek() == -1)
            return;
        const TestSection section(values);
        stream >> io::input_shims::alternate(section, input_shims::processing_error);
    }

    // Parses the text as a file of the given name.
    void parseText(const std::string& text, const std::string& path = "test.conf") const
    {
        io::MemoryDevice device(text);
        io::InputStream stream(device);
        parseFile(stream, io::Path(path));
    }

    mutable std::vector<std::string> values;
    mutable int fragments = 0;
};

// The message of the parse failure of the text, or "" when it parses.
inline std::string parseError(const std::string& text)
{
    try {
        TestGrammar().parseText(text);
    } catch (const io::ParseFailed& e) {
        return e.message();
    }
    return std::string();
}

} // namespace test
} // namespace config
} // namespace tamrix
