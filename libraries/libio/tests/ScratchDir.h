// A fresh directory under /tmp for one test, removed with everything in it
// when the test ends.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <ftw.h>
#include <string>
#include <sys/stat.h>

namespace tamrix {
namespace io_test {

class ScratchDir : public ::testing::Test {
protected:
    void SetUp() override
    {
        char name[] = "/tmp/libio-test-XXXXXX";
        ASSERT_NE(::mkdtemp(name), nullptr);
        m_dir = name;
    }

    void TearDown() override
    {
        if (m_dir.empty())
            return;
        // Undo permission changes a test made, so that the removal works.
        ::nftw(m_dir.c_str(), [](const char* path, const struct stat* s, int type, FTW*) {
            if (type == FTW_D || type == FTW_DNR)
                ::chmod(path, (s->st_mode & 07777) | S_IRWXU);
            return 0;
        }, 16, FTW_PHYS);
        ::nftw(m_dir.c_str(), [](const char* path, const struct stat*, int, FTW*) {
            return ::remove(path);
        }, 16, FTW_DEPTH | FTW_PHYS);
    }

    std::string path(const std::string& name) const { return m_dir + "/" + name; }
    const std::string& dir() const { return m_dir; }

private:
    std::string m_dir;
};

} // namespace io_test
} // namespace tamrix
