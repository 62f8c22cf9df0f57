/*
 * Reads a configuration file as a loop of directives, each either an include line or a fragment
 * handed to the derived grammar's parseFragment. Each file being read is on m_stack while it is
 * parsed, so filename() names it and include paths resolve against it. parseEntry adds ", in" the
 * file's position to any failure, and parseInclude adds the including line, so positions build up
 * innermost first. Include loops are found by checking each included file against the stack.
 */
#include "libconfig/ConfigFileShim.h"

#include "libconfig/ConfigFileException.h"
#include "libconfig/EndOfLine.h"
#include "libconfig/Keyword.h"
#include "libconfig/QuotedPath.h"
#include "libconfig/ValueLine.h"
#include "libconfig/Whitespace.h"
#include "libio/File.h"
#include "libio/Glob.h"
#include "libio/InputShims.h"
#include "libio/InputStream.h"
#include "libio/IoException.h"
#include "libio/Stat.h"
#include "libio/posix/DiskFilesystem.h"

#include <algorithm>

namespace tamrix {
namespace config {
namespace input_shims {

namespace shims = io::input_shims;

namespace {

// The word "include" in any case, as a whole keyword; consumes it.
class include_word : public io::input_shim {
public:
    // Refuses a keyword that only begins with the word, such as "includes", so that keyword goes
    // to parseFragment instead.
    void parse(io::InputStream& stream) const override
    {
        stream >> shims::caseliteral("include");
        if (keyword::isKeywordChar(stream.peek()))
            throw io::MatchFailed("include", __FILE__, __LINE__);
    }
};

// Pops the file that a parse pushed, however the parse ends.
template <class Stack>
class StackGuard {
public:
    explicit StackGuard(Stack& stack) : m_stack(stack) {}
    // Popping in the destructor keeps the stack balanced when the parse throws, so filename() and
    // the loop checks stay right for the calling file.
    ~StackGuard() { m_stack.pop_back(); }
    StackGuard(const StackGuard&) = delete;
    StackGuard& operator=(const StackGuard&) = delete;

private:
    Stack& m_stack;
};

} // namespace

config_file_shim::config_file_shim() = default;
config_file_shim::~config_file_shim() = default;

io::Path config_file_shim::filename() const
{
    return m_stack.empty() ? io::Path() : m_stack.back().path;
}

void config_file_shim::parse(io::InputStream& stream) const
{
    const include_word include;
    const shims::optional lineEnd(eol);
    const shims::optional blanks(ws);
    // Each pass skips blank and comment lines and a line's leading blanks, then reads one
    // directive; end of input ends the loop. parseInclude reads the word itself, so the include
    // test only looks ahead.
    for (;;) {
        if (stream.peek() == -1)
            return;
        stream >> lineEnd >> blanks;
        const std::int64_t start = stream.tell();
        if (io::peek(stream, include))
            parseInclude(stream);
        else
            parseFragment(stream);
        // A fragment that reads nothing before more input would loop here
        // forever.
        if (stream.tell() == start && stream.peek() != -1)
            throw io::ParseFailed("directive expected", __FILE__, __LINE__);
    }
}

// Records device and inode once the file is open, so isOpen can also match this file by identity.
// Open or stat errors become "Could not open '<path>': <reason>", keeping the error's source
// position.
base::SharedPtr<io::File> config_file_shim::open(OpenFile& entry)
{
    io::DiskFilesystem& filesystem = io::DiskFilesystem::instance();
    base::SharedPtr<io::File> file;
    io::Stat status;
    try {
        file = filesystem.openFile(entry.path, io::OpenMode(io::OPEN_READ), io::PERM_USER_RW);
        file->fstat(status);
    } catch (const io::IoException& e) {
        throw io::ParseFailed("Could not open '" + entry.path.toString() + "': " + e.message(),
                              e.file(), e.line());
    }
    // A directory opens but cannot be read.
    if (status.type == io::TYPE_DIRECTORY)
        throw io::ParseFailed("Could not open '" + entry.path.toString() + "': Is a directory", __FILE__,
                              __LINE__);
    entry.identified = true;
    entry.device = status.device;
    entry.inode = status.inode;
    return file;
}

bool config_file_shim::isOpen(const OpenFile& entry) const
{
    for (const OpenFile& open : m_stack) {
        if (open.path == entry.path)
            return true;
        if (open.identified && entry.identified && open.device == entry.device &&
            open.inode == entry.inode)
            return true;
    }
    return false;
}

void config_file_shim::parseFile(const io::Path& path) const
{
    OpenFile entry{path, false, 0, 0};
    base::SharedPtr<io::File> file = open(entry);
    io::InputStream stream(file, file->blockSize(), REWIND_LIMIT);
    parseEntry(stream, entry);
}

// The stream's file stays unidentified, so isOpen matches it only by path.
void config_file_shim::parseFile(io::InputStream& stream, const io::Path& path) const
{
    parseEntry(stream, OpenFile{path, false, 0, 0});
}

// A ConfigFileException passes unchanged because it already ends in this file's "included from"
// position. Any other failure gets ", in '<path>' line n", where n is the line the stream stands
// on.
void config_file_shim::parseEntry(io::InputStream& stream, const OpenFile& entry) const
{
    m_stack.push_back(entry);
    StackGuard<std::vector<OpenFile>> guard(m_stack);
    try {
        parse(stream);
    } catch (const ConfigFileException&) {
        throw;
    } catch (const io::ParseFailed& e) {
        throw ConfigFileException(e, entry.path, stream.line(), false);
    } catch (const io::RewindFailed& e) {
        // A choice that had to look further back than the stream keeps (a
        // very long run of blanks before a mismatch): reported where it stands.
        throw ConfigFileException(io::ParseFailed(e.message(), e.file(), e.line()), entry.path,
                                  stream.line(), false);
    } catch (const io::IoException& e) {
        // A file that fails while it is read: reported where it stopped.
        throw ConfigFileException(io::ParseFailed(e.message(), e.file(), e.line()), entry.path,
                                  stream.line(), false);
    }
}

void config_file_shim::parseInclude(io::InputStream& stream) const
{
    // Taken before the value is read; every "included from" position below uses this line.
    const unsigned int line = stream.line();
    io::Path path;
    stream >> shims::caseliteral("Include") >> value_line(quoted_path(path), "Include");

    const io::Path current = filename();
    path.rebase(current.getDirectory());

    io::DiskFilesystem& filesystem = io::DiskFilesystem::instance();
    std::vector<io::Path> files;
    // An existing name is read as is; otherwise the glob's matches are sorted by their text, so
    // "B.conf" comes before "a.conf".
    if (filesystem.exists(path)) {
        files.push_back(path);
    } else {
        files = io::glob(path, filesystem);
        std::sort(files.begin(), files.end(), [](const io::Path& a, const io::Path& b) {
            return a.toString() < b.toString();
        });
    }
    if (files.empty())
        throw ConfigFileException(
            io::ParseFailed("Could not open '" + path.toString() + "'", __FILE__, __LINE__), current,
            line, true);

    for (const io::Path& file : files) {
        OpenFile entry{file, false, 0, 0};
        // Before the file is opened only its path can match; after opening, its device and inode
        // can match too.
        if (isOpen(entry))
            throw io::ParseFailed("Include loop detected", __FILE__, __LINE__);
        base::SharedPtr<io::File> device;
        try {
            device = open(entry);
        } catch (const io::ParseFailed& e) {
            throw ConfigFileException(e, current, line, true);
        }
        // The same file under another name, through a link for instance.
        if (isOpen(entry))
            throw io::ParseFailed("Include loop detected", __FILE__, __LINE__);
        try {
            io::InputStream included(device, device->blockSize(), REWIND_LIMIT);
            parseEntry(included, entry);
        } catch (const io::ParseFailed& e) {
            throw ConfigFileException(e, current, line, true);
        }
    }
}

} // namespace input_shims
} // namespace config
} // namespace tamrix
