// A file-system path as a value: an optional volume (never parsed from text
// on POSIX), a list of component names and an absolute flag. Text is parsed
// once ("/" separates, empty pieces are dropped, "." and ".." are kept until
// canonicalize()); joining, navigation, comparison and making paths relative
// or absolute work on the components, and toString() gives the text for the
// system call. A name that is empty or holds "/" or a NUL byte, and an
// absolute or foreign-volume path given to append(), are refused with
// PathInvalidParameter and leave the path unchanged; makeRelative() without
// a common base is PathFailed.
#pragma once

#include <string>
#include <vector>

namespace tamrix {
namespace io {

class Path {
public:
    typedef std::vector<std::string> Components;

    Path();
    Path(const char* text);
    Path(const std::string& text);
    Path(const Path& other);
    Path& operator=(const Path& other);
    ~Path();

    // Replaces the whole path by the parse of the text.
    void fromString(const std::string& text);
    void clear();
    void swap(Path& other);

    bool empty() const;
    bool isAbsolute() const { return m_absolute; }
    void setAbsolute(bool absolute) { m_absolute = absolute; }
    const std::string& getVolume() const { return m_volume; }
    void setVolume(const std::string& volume) { m_volume = volume; }
    const Components& getPath() const { return m_components; }
    void setPath(const Components& components);
    // The last component, or "" when there is none.
    std::string getFilename() const;
    // Replaces the last component, or appends when there is none.
    void setFilename(const std::string& name);
    // A copy without the last component.
    Path getDirectory() const;
    Path clone() const { return *this; }

    Path& down(const std::string& name);
    // Appends ".."; canonicalize() resolves it.
    Path& up();
    Path& append(const Path& other);
    // Drops "." and resolves ".." against its predecessor; an absolute path
    // also loses the ".." that would climb above its root.
    Path& canonicalize();
    // Strips the components of an absolute base from an absolute path.
    Path& makeRelative(const Path& base);
    // Puts a relative path below the base, then canonicalizes.
    Path& rebase(const Path& base);
    Path& makeAbsolute();

    // The process's current directory.
    static Path getWorkingDir();

    // "." for the empty path; never a trailing slash.
    std::string toString() const;

    bool operator==(const Path& other) const;
    // Volume, then relative before absolute, then the components.
    bool operator<(const Path& other) const;

private:
    std::string m_volume;
    Components m_components;
    bool m_absolute;
};

// Same flag and volume, and the components of prefix lead those of path.
bool isPrefix(const Path& prefix, const Path& path);
// The components of suffix end those of path; an absolute suffix needs an
// absolute path.
bool isSuffix(const Path& suffix, const Path& path);

} // namespace io
} // namespace tamrix
