// The eight log levels, ordered by severity from DEBUG (0) to EMERGENCY (7),
// and their names. toString() of a value outside the enumeration is an
// assertion failure "invalid loglevel"; toLevel() of an unknown name throws
// debug::InvalidArgumentException "invalid loglevel: <NAME>".
#pragma once

#include <string>

namespace tamrix {
namespace log {

namespace levels {
enum Level {
    DEBUG = 0,
    INFO = 1,
    NOTICE = 2,
    WARNING = 3,
    ERROR = 4,
    CRITICAL = 5,
    ALERT = 6,
    EMERGENCY = 7,
};
} // namespace levels

// "DEBUG" to "EMERGENCY".
std::string toString(levels::Level level);
// Any case; compared after upper-casing.
levels::Level toLevel(const std::string& text);

} // namespace log
} // namespace tamrix
