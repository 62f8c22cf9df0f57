// The file level of the configuration grammar: the top-level loop over
// blank and comment lines, `include` lines and the fragments a derived
// grammar reads (parseFragment, usually a choice between its sections), the
// stack of files being read and the error positions. Given a path (opened
// through the disk file system) or an open stream with the path it stands
// for. Every syntax error comes out as one io::ParseFailed whose text ends
// with its position chain (", in '<file>' line <n>, included from '<file>'
// line <m>"); a top-level file that cannot be opened is "Could not open
// '<path>': <reason>" without position. Includes are relative to the
// including file's directory; a name that does not exist is a wildcard
// pattern whose matches are read in the byte order of their paths. A file
// already being read, by path or by device and inode, is "Include loop
// detected". A choice that cannot rewind as far as it needs (the stream
// keeps a bounded history) is reported as a positioned io::ParseFailed too.
// Local files only: nothing here bounds line lengths.
#pragma once

#include "libbase/SharedPtr.h"
#include "libio/InputShim.h"
#include "libio/Path.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tamrix {
namespace io {
class File;
}
namespace config {
namespace input_shims {

class config_file_shim : public io::input_shim {
public:
    // How far back the streams of the files opened here keep their input:
    // a value's optional parts look ahead over blanks and rewind, and a
    // line's run of blanks must not exceed what the stream keeps.
    static constexpr std::size_t REWIND_LIMIT = 64 * 1024;

    config_file_shim();
    ~config_file_shim() override;

    void parse(io::InputStream& stream) const override;
    virtual void parseFragment(io::InputStream& stream) const = 0;

    void parseFile(const io::Path& path) const;
    void parseFile(io::InputStream& stream, const io::Path& path) const;
    void parseInclude(io::InputStream& stream) const;
    // The file now being read; empty outside a parse.
    io::Path filename() const;

private:
    struct OpenFile {
        io::Path path;
        bool identified;
        std::uint64_t device;
        std::uint64_t inode;
    };

    void parseEntry(io::InputStream& stream, const OpenFile& entry) const;
    bool isOpen(const OpenFile& entry) const;
    static base::SharedPtr<io::File> open(OpenFile& entry);

    mutable std::vector<OpenFile> m_stack;
};

} // namespace input_shims
} // namespace config
} // namespace tamrix
