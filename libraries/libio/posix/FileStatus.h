// Converts the system's status record into the library's Stat (numbers
// narrowed to the record's fields, times in whole seconds).
#pragma once

struct stat;

namespace tamrix {
namespace io {

class Stat;

void toStat(const struct stat& from, Stat& to);

} // namespace io
} // namespace tamrix
