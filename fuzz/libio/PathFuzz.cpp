// Fuzz target for paths and globbing. The first byte picks the check.
// Paths: the text parses, prints and parses back to an equal path (the
// empty path comes back as "."), and
// canonicalising twice changes nothing more. Globbing: the first line of the
// text is a pattern, every further line the relative path of a file in an
// in-memory tree; the pattern is expanded under "/" of that tree. Only
// PathFailed and its kinds may escape; every path found exists and matches
// its pattern component by component, and a pattern without brackets finds
// exactly what fnmatch(3) accepts.
#include "libio/Directory.h"
#include "libio/Filesystem.h"
#include "libio/Glob.h"
#include "libio/IoException.h"
#include "libio/Path.h"
#include "libio/Stat.h"

#include <fnmatch.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

using namespace tamrix;
using namespace tamrix::io;

namespace {

void require(bool condition)
{
    if (!condition)
        __builtin_trap();
}

void checkPath(const std::string& text)
{
    // Parses, prints and parses again, so a printed form that does not read back to an equal path
    // traps here. The requires above and below demand a normalised print: a text such as "a//b/"
    // must print with no doubled slash and no trailing slash.
    const Path path(text);
    const std::string printed = path.toString();
    require(printed.empty() || printed == "/" || printed.back() != '/');
    require(printed.find("//") == std::string::npos);
    const Path again(printed);
    // The empty path prints as ".", which reads as that one component.
    require(path.empty() ? again == Path(".") : again == path);
    require(again.toString() == printed);
    // Canonicalising a copy and then a copy of that checks that the operation is idempotent: a
    // second pass must leave the path unchanged.
    Path canonical(path);
    canonical.canonicalize();
    Path twice(canonical);
    twice.canonicalize();
    require(twice == canonical);
}

// A tree of directories and files held in memory.
class MemoryTree : public Filesystem {
public:
    // Turns one line of the input into "/c1/c2/...". Every component but the last becomes a
    // directory (operator[] creates its empty entry), and the last becomes a file. A line that
    // would turn an existing file into a directory, or the reverse, stops where they clash. For
    // example, "a" then "a/b" leaves /a a file with nothing under it, so no name is ever both.
    void addFile(const std::vector<std::string>& components)
    {
        std::string path;
        for (std::size_t i = 0; i < components.size(); ++i) {
            // The first component's parent is the root, because the built path starts out empty.
            const std::string parent = path.empty() ? "/" : path;
            path += "/" + components[i];
            const bool last = i + 1 == components.size();
            if (!last && m_files.count(path))
                return;
            if (last && m_directories.count(path))
                return;
            m_directories[parent].insert(components[i]);
            if (!last)
                m_directories[path];
            else
                m_files.insert(path);
        }
    }

    bool isFileText(const std::string& path) const { return m_files.count(path) != 0; }

    const std::map<std::string, std::set<std::string>>& directories() const { return m_directories; }

    // The tree is read-only. Globbing needs only stat and openDir, so every change throws.
    void mkdir(const Path&, const AccessPermissions&) override { refuse(); }
    void rmdir(const Path&) override { refuse(); }
    void unlink(const Path&) override { refuse(); }
    void move(const Path&, const Path&) override { refuse(); }
    // refuse is [[noreturn]], so this function needs no return statement.
    base::SharedPtr<File> openFile(const Path&, const OpenMode&, const AccessPermissions&) override
    {
        refuse();
    }

    bool stat(const Path& path, Stat& stat, bool) const override
    {
        // stat is cleared first so that a lookup that fails leaves no earlier fields behind.
        stat.clear();
        const std::string text = path.toString();
        if (text == "/" || m_directories.count(text)) {
            stat.type = TYPE_DIRECTORY;
            return true;
        }
        if (m_files.count(text)) {
            stat.type = TYPE_FILE;
            return true;
        }
        return false;
    }

    base::SharedPtr<Directory> openDir(const Path& path) override;

private:
    [[noreturn]] static void refuse()
    {
        throw IoException("memory tree", "read only", IO_ERROR_ACCESS_DENIED, __FILE__, __LINE__);
    }

    // The root entry exists from the start, so openDir("/") and reference() still find it when no
    // file line was added.
    std::map<std::string, std::set<std::string>> m_directories{{"/", {}}};
    std::set<std::string> m_files;
};

class MemoryDirectory : public Directory {
public:
    // "." and ".." come first, as in a real listing, so glob has to skip them itself. The other
    // names come in the set's sorted order.
    MemoryDirectory(const Path& path, const std::set<std::string>& names) : m_path(path), m_position(0)
    {
        m_names.push_back(".");
        m_names.push_back("..");
        m_names.insert(m_names.end(), names.begin(), names.end());
    }
    void rewind() override { m_position = 0; }
    // Returns false once every name has been handed out; rewind() starts the listing again.
    bool next(std::string& name) override
    {
        if (m_position == m_names.size())
            return false;
        name = m_names[m_position++];
        return true;
    }
    const Path& dirname() const override { return m_path; }

private:
    Path m_path;
    std::vector<std::string> m_names;
    std::size_t m_position;
};

base::SharedPtr<Directory> MemoryTree::openDir(const Path& path)
{
    // Only paths registered as directories open. A file, or a name that is absent, throws
    // NOT_FOUND.
    const auto found = m_directories.find(path.toString());
    if (found == m_directories.end())
        throw IoException("opendir", "No such directory", IO_ERROR_NOT_FOUND, __FILE__, __LINE__);
    return base::SharedPtr<Directory>(new MemoryDirectory(path, found->second));
}

// Empty parts are dropped. So "/a//b/" gives {"a","b"}, a leading slash is lost, and an empty text
// gives no parts.
std::vector<std::string> split(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find(separator, start);
        const std::string part = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!part.empty())
            parts.push_back(part);
        if (end == std::string::npos)
            return parts;
        start = end + 1;
    }
}

bool hasWildcard(const std::string& component)
{
    return component.find_first_of(GLOB_WILDCARDS) != std::string::npos;
}

// What fnmatch finds, walking the tree the way a shell does.
void reference(const MemoryTree& tree, const std::vector<std::string>& pattern, std::size_t index,
               const std::string& current, std::set<std::string>& found)
{
    // The whole pattern is consumed, so the path is accepted whether it names a file or a
    // directory.
    if (index == pattern.size()) {
        found.insert(current.empty() ? "/" : current);
        return;
    }
    // An empty current means the root. A current that is a file has no entry here, so the walk
    // stops below it.
    const auto directory = tree.directories().find(current.empty() ? "/" : current);
    if (directory == tree.directories().end())
        return;
    for (const std::string& name : directory->second) {
        // FNM_PERIOD makes a leading dot match only a literal dot, the rule the glob result is
        // held to further down.
        const bool matches = hasWildcard(pattern[index])
                                 ? fnmatch(pattern[index].c_str(), name.c_str(), FNM_PERIOD) == 0
                                 : pattern[index] == name;
        if (matches)
            reference(tree, pattern, index + 1, current + "/" + name, found);
    }
}

void checkGlob(const std::string& text)
{
    // fnmatch reads the pattern and the names as C strings, which would end at the first NUL.
    if (text.find('\0') != std::string::npos)
        return;
    const std::vector<std::string> lines = split(text, '\n');
    if (lines.empty())
        return;
    // Empty parts are gone, so the pattern is always taken under "/". An empty first line leaves
    // just "/" itself.
    const std::vector<std::string> pattern = split(lines[0], '/');
    MemoryTree tree;
    // At most 63 file lines are read, which bounds the size of the tree.
    for (std::size_t i = 1; i < lines.size() && i < 64; ++i) {
        std::vector<std::string> components = split(lines[i], '/');
        // Dropping "." and ".." keeps them out of the tree, as the reference walk assumes.
        components.erase(std::remove_if(components.begin(), components.end(),
                                        [](const std::string& c) { return c == "." || c == ".."; }),
                         components.end());
        if (!components.empty())
            tree.addFile(components);
    }
    Path start("/");
    for (const std::string& component : pattern)
        start.down(component);
    const std::vector<Path> found = glob(start, tree);
    std::set<std::string> ours;
    for (const Path& path : found) {
        require(tree.exists(path));
        const Path::Components& components = path.getPath();
        // A match has one component for each pattern component; nothing is added or merged.
        require(components.size() == pattern.size());
        for (std::size_t i = 0; i < components.size(); ++i) {
            require(components[i] != "." && components[i] != "..");
            if (!hasWildcard(pattern[i]))
                require(components[i] == pattern[i]);
            else if (components[i][0] == '.')
                require(pattern[i][0] == '.');
        }
        // Each path may be found only once.
        require(ours.insert(path.toString()).second);
    }
    // Brackets are where shells differ; without them fnmatch is the
    // reference ("." and ".." are never in the tree).
    const bool brackets = lines[0].find('[') != std::string::npos || lines[0].find('\\') != std::string::npos;
    if (!brackets) {
        std::set<std::string> expected;
        reference(tree, pattern, 0, "", expected);
        require(ours == expected);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Inputs are capped at 4096 bytes. The first byte only selects the check and is not part of
    // the text.
    if (size < 1 || size > 4096)
        return 0;
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    try {
        if (data[0] & 1)
            checkGlob(text);
        else
            checkPath(text);
    } catch (const PathFailed&) {
    }
    return 0;
}
