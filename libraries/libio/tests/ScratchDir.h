// The fixture of the libio tests that work on real files: a fresh
// temporary directory per test (base::test::TempDir, under $TMPDIR),
// removed with everything in it when the test ends.
#pragma once

#include "libbase/tests/TempDir.h"

#include <gtest/gtest.h>

#include <string>

namespace tamrix {
namespace io_test {

class ScratchDir : public ::testing::Test {
protected:
    ScratchDir() : m_temp("libio-test") {}

    std::string path(const std::string& name) const { return m_temp.path(name); }
    const std::string& dir() const { return m_temp.path(); }

private:
    base::test::TempDir m_temp;
};

} // namespace io_test
} // namespace tamrix
