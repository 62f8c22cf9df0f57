// The printers of a log line as the standard-error and file sinks write it:
// "<timestamp> [<LEVEL>] <text>" and a newline, then a flush. The
// timestamp is DateTime::format of the given pattern. They refer to the
// caller's values, which must outlive them; stream failures pass through.
#pragma once

#include "libio/OutputShim.h"
#include "liblog/Level.h"

#include <string>

namespace tamrix {
namespace base {
class DateTime;
}

namespace log {
namespace shims {

class timestamp : public io::output_shim {
public:
    timestamp(const base::DateTime& time, const std::string& format)
        : m_time(time), m_format(format)
    {
    }
    void print(io::OutputStream& stream) const override;

private:
    const base::DateTime& m_time;
    const std::string& m_format;
};

class level : public io::output_shim {
public:
    explicit level(levels::Level value) : m_level(value) {}
    void print(io::OutputStream& stream) const override;

private:
    levels::Level m_level;
};

class message : public io::output_shim {
public:
    message(const base::DateTime& time, const std::string& format, levels::Level value,
            const std::string& text)
        : m_time(time), m_format(format), m_level(value), m_text(text)
    {
    }
    void print(io::OutputStream& stream) const override;

private:
    const base::DateTime& m_time;
    const std::string& m_format;
    levels::Level m_level;
    const std::string& m_text;
};

} // namespace shims
} // namespace log
} // namespace tamrix
