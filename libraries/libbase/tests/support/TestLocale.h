// Host locales for the tests that check that protocol text keeps the rules
// of the "C" locale: a locale of the C library compiled by localedef from
// the sources of the system's locales package (Turkish with ISO-8859-9, say)
// into a directory of the test's own, kept there for the next run. Null
// where it cannot be made (no localedef, no sources), so that the test can
// skip. Tests running at the same time may make the same locale: each
// compiles into a directory of its own and moves it into place.
#pragma once

#include <locale.h>

#include <string>

namespace tamrix {
namespace test {

// A locale named "<source>.<charmap>" made under dir; the caller frees it
// with freelocale.
locale_t makeTestLocale(const std::string& dir, const std::string& source, const std::string& charmap);

// Makes the locale the calling thread's for the object's lifetime.
class ThreadLocale {
public:
    explicit ThreadLocale(locale_t locale) : m_previous(uselocale(locale)) {}
    ~ThreadLocale() { uselocale(m_previous); }
    ThreadLocale(const ThreadLocale&) = delete;
    ThreadLocale& operator=(const ThreadLocale&) = delete;

private:
    locale_t m_previous;
};

} // namespace test
} // namespace tamrix
