// A store in a named file that exists already; the store never creates or
// deletes it. Given the path; produces a new file handle for every open
// (the write mode truncates but does not create). size() of a file that
// cannot be examined is an assertion failure; open errors are the
// io::IoException "open" of the file system.
#pragma once

#include "libio/Path.h"
#include "libmime/Store.h"

namespace tamrix {
namespace mime {

class FileStore : public Store {
public:
    explicit FileStore(const io::Path& path);
    ~FileStore() override;

    long size() const override;
    base::SharedPtr<io::SeekableDevice> open(const base::BitFlags<io::OpenFlags, 32>& flags) override;

    const io::Path& path() const { return m_path; }

private:
    io::Path m_path;
};

} // namespace mime
} // namespace tamrix
