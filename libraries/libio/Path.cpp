/*
 * Parses and builds paths as lists of checked component names, then joins, resolves and compares
 * them without touching the file system, except getWorkingDir(), which asks getcwd. Every name
 * that enters through parsing, setPath(), setFilename() or down() passes validate(); up() adds
 * ".." directly. canonicalize() resolves "." and "..", and rebase() and makeAbsolute() end with
 * it. isPrefix and isSuffix compare only the flag, volume and components.
 */
#include "libio/Path.h"

#include "libio/PathInvalidParameter.h"
#include "libio/posix/UnixIoException.h"

#include <algorithm>
#include <cerrno>
#include <unistd.h>

namespace tamrix {
namespace io {

namespace {

const char SEPARATOR = '/';
const std::string CURRENT = ".";
const std::string PARENT = "..";
// Working directories longer than this are refused by getcwd (ERANGE).
const std::size_t WORKING_DIR_BUFFER = 1000;

// Throws for a name that is empty or holds the separator or a NUL byte; any other text, "." and
// ".." included, passes.
void validate(const std::string& name)
{
    if (name.empty())
        throw PathInvalidParameter("The empty string is not a valid directory / file name",
                                   __FILE__, __LINE__);
    if (name.find(SEPARATOR) != std::string::npos || name.find('\0') != std::string::npos)
        throw PathInvalidParameter("The string " + name + " is not a valid directory / file name",
                                   __FILE__, __LINE__);
}

[[noreturn]] void noCommonBase()
{
    throw PathFailed("No common base path to compute relative path", __FILE__, __LINE__);
}

} // namespace

Path::Path() : m_absolute(false) {}

Path::Path(const char* text) : m_absolute(false)
{
    fromString(text);
}

Path::Path(const std::string& text) : m_absolute(false)
{
    fromString(text);
}

Path::Path(const Path& other) = default;
Path& Path::operator=(const Path& other) = default;
Path::~Path() = default;

void Path::fromString(const std::string& text)
{
    // Parsing into a fresh Path and swapping at the end leaves this path unchanged when a name is
    // refused; the swap also clears the volume. Example: "/a//b/" gives an absolute path with a
    // and b, because the empty piece between the slashes and the one after the last slash are
    // skipped.
    Path parsed;
    std::size_t position = 0;
    if (!text.empty() && text[0] == SEPARATOR) {
        parsed.m_absolute = true;
        position = 1;
    }
    while (position < text.size()) {
        const std::size_t slash = text.find(SEPARATOR, position);
        const std::size_t end = slash == std::string::npos ? text.size() : slash;
        if (end > position) {
            std::string name = text.substr(position, end - position);
            validate(name);
            parsed.m_components.push_back(std::move(name));
        }
        position = end + 1;
    }
    swap(parsed);
}

void Path::clear()
{
    m_volume.clear();
    m_components.clear();
    m_absolute = false;
}

void Path::swap(Path& other)
{
    m_volume.swap(other.m_volume);
    m_components.swap(other.m_components);
    std::swap(m_absolute, other.m_absolute);
}

bool Path::empty() const
{
    return m_volume.empty() && m_components.empty() && !m_absolute;
}

void Path::setPath(const Components& components)
{
    // Every name is checked before any is stored, so a bad one leaves the old components in place.
    std::for_each(components.begin(), components.end(), validate);
    m_components = components;
}

std::string Path::getFilename() const
{
    return m_components.empty() ? std::string() : m_components.back();
}

void Path::setFilename(const std::string& name)
{
    validate(name);
    if (m_components.empty())
        m_components.push_back(name);
    else
        m_components.back() = name;
}

Path Path::getDirectory() const
{
    Path directory(*this);
    if (!directory.m_components.empty())
        directory.m_components.pop_back();
    return directory;
}

Path& Path::down(const std::string& name)
{
    validate(name);
    m_components.push_back(name);
    return *this;
}

Path& Path::up()
{
    m_components.push_back(PARENT);
    return *this;
}

Path& Path::append(const Path& other)
{
    // Another path's volume counts only when it is set and different; an empty one joins onto any
    // path.
    const bool foreignVolume = !other.m_volume.empty() && other.m_volume != m_volume;
    if (other.m_absolute || foreignVolume)
        throw PathInvalidParameter("Path to be appended is absolute! Use assignment instead!",
                                   __FILE__, __LINE__);
    m_components.insert(m_components.end(), other.m_components.begin(), other.m_components.end());
    return *this;
}

Path& Path::canonicalize()
{
    Components result;
    result.reserve(m_components.size());
    for (const std::string& name : m_components) {
        if (name == CURRENT)
            continue;
        // A ".." at the start or after another ".." has nothing to cancel and is kept. Example:
        // "../a/./b/../c" gives "../a/c".
        if (name == PARENT && !result.empty() && result.back() != PARENT)
            result.pop_back();
        else
            result.push_back(name);
    }
    if (m_absolute) {
        // Nothing is above the root.
        const auto first = std::find_if(result.begin(), result.end(),
                                        [](const std::string& name) { return name != PARENT; });
        // Example: "/../x" first yields ".." and "x", then loses the "..", giving "/x".
        result.erase(result.begin(), first);
    }
    m_components.swap(result);
    return *this;
}

Path& Path::makeRelative(const Path& base)
{
    if (!m_absolute || !base.m_absolute || m_volume != base.m_volume)
        noCommonBase();
    for (const std::string& name : base.m_components) {
        // Each base component must match the current first one, which is then removed; "/a/b/c"
        // relative to "/a" becomes "b/c".
        if (m_components.empty() || m_components.front() != name)
            noCommonBase();
        m_components.erase(m_components.begin());
    }
    m_absolute = false;
    return *this;
}

Path& Path::rebase(const Path& base)
{
    // Absolute paths and paths of another volume stay where they are and are only canonicalized.
    if (m_absolute || (!m_volume.empty() && m_volume != base.m_volume))
        return canonicalize();
    // Starting from a copy of base gives the result base's volume and absolute flag. Example:
    // "x/../y" on "/home" gives "/home/y".
    Path rebased(base);
    rebased.m_components.insert(rebased.m_components.end(), m_components.begin(),
                                m_components.end());
    swap(rebased);
    return canonicalize();
}

Path& Path::makeAbsolute()
{
    return rebase(getWorkingDir());
}

Path Path::getWorkingDir()
{
    char buffer[WORKING_DIR_BUFFER];
    if (!::getcwd(buffer, sizeof(buffer)))
        throw UnixIoException::fromErrno("getcwd", errno, __FILE__, __LINE__);
    return Path(std::string(buffer));
}

std::string Path::toString() const
{
    if (empty())
        return CURRENT;
    std::string text = m_volume;
    // An absolute path with no components gives "/", because it does not count as empty.
    if (m_absolute)
        text += SEPARATOR;
    for (std::size_t i = 0; i < m_components.size(); ++i) {
        if (i != 0)
            text += SEPARATOR;
        text += m_components[i];
    }
    return text;
}

bool Path::operator==(const Path& other) const
{
    return m_volume == other.m_volume && m_absolute == other.m_absolute &&
           m_components == other.m_components;
}

bool Path::operator<(const Path& other) const
{
    if (m_volume != other.m_volume)
        return m_volume < other.m_volume;
    // The flags differ here, so the relative path is the smaller one.
    if (m_absolute != other.m_absolute)
        return !m_absolute;
    return std::lexicographical_compare(m_components.begin(), m_components.end(),
                                        other.m_components.begin(), other.m_components.end());
}

bool isPrefix(const Path& prefix, const Path& path)
{
    const Path::Components& head = prefix.getPath();
    const Path::Components& all = path.getPath();
    // The size test comes before std::equal, which reads as many elements of all as head holds.
    return prefix.isAbsolute() == path.isAbsolute() && prefix.getVolume() == path.getVolume() &&
           head.size() <= all.size() && std::equal(head.begin(), head.end(), all.begin());
}

bool isSuffix(const Path& suffix, const Path& path)
{
    const Path::Components& tail = suffix.getPath();
    const Path::Components& all = path.getPath();
    // Reverse iterators compare from the last component backwards; a relative suffix may end an
    // absolute path, but an absolute suffix cannot end a relative one.
    return (!suffix.isAbsolute() || path.isAbsolute()) && suffix.getVolume() == path.getVolume() &&
           tail.size() <= all.size() && std::equal(tail.rbegin(), tail.rend(), all.rbegin());
}

} // namespace io
} // namespace tamrix
