// The values of the log sink lines, each committed as a whole (every
// mismatch inside is hard):
//   filelog:    range, blanks, quoted path [blanks "timestamp" blanks format]
//   consolelog: range [blanks "timestamp" blanks format]; path "/dev/console"
//   errorlog:   range [blanks "timestamp" blanks format]
// Once the word "timestamp" is read its format is required.
#pragma once

#include "libio/InputShim.h"
#include "liblog/ErrorConfig.h"
#include "liblog/FileConfig.h"
#include <string>

namespace tamrix {
namespace config {
namespace input_shims {

class filelog : public io::input_shim {
public:
    explicit filelog(log::FileConfig& target) : m_target(target) {}
    void parse(io::InputStream& stream) const override;

    // The optional timestamp part of a sink line.
    static void readTimestamp(io::InputStream& stream, std::string& format);

private:
    log::FileConfig& m_target;
};

class consolelog : public io::input_shim {
public:
    explicit consolelog(log::FileConfig& target) : m_target(target) {}
    void parse(io::InputStream& stream) const override;

private:
    log::FileConfig& m_target;
};

class errorlog : public io::input_shim {
public:
    explicit errorlog(log::ErrorConfig& target) : m_target(target) {}
    void parse(io::InputStream& stream) const override;

private:
    log::ErrorConfig& m_target;
};

} // namespace input_shims
} // namespace config
} // namespace tamrix
