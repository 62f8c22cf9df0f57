// A listing of one directory's entries, "." and ".." included, in the
// order the system gives. Opened through a Filesystem; failures are
// IoExceptions of the system calls.
#pragma once

#include "libbase/Virtual.h"

#include <string>

namespace tamrix {
namespace io {

class Path;

class Directory : private base::Virtual {
public:
    ~Directory() override;

    // Starts the listing again.
    virtual void rewind() = 0;
    // Stores the next entry's name; false at the end.
    virtual bool next(std::string& name) = 0;
    virtual const Path& dirname() const = 0;
};

} // namespace io
} // namespace tamrix
