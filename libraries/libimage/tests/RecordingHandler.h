// An error handler for the tests that keeps a copy of every report.
#pragma once

#include "libimage/ImageErrorHandler.h"
#include "libimage/ImgErr.h"

#include <string>
#include <vector>

namespace tamrix {
namespace image {
namespace test {

// Keeps a copy of each report it receives, so that a test can count or search the reports after
// decoding.
class RecordingHandler : public ImageErrorHandler {
public:
    bool onError(const ImgErr& error) override
    {
        m_errors.push_back(error);
        // Returns true for every report, whatever its type.
        return true;
    }

    const std::vector<ImgErr>& errors() const { return m_errors; }
    // Counts the reports that match both the id and the type; each bool adds 0 or 1.
    int count(ImgErr::ErrorId id, ImgErr::ErrorType type) const
    {
        int n = 0;
        for (const ImgErr& error : m_errors)
            n += error.getErrorId() == id && error.getType() == type;
        return n;
    }
    // True if the text appears anywhere in the message of any report.
    bool hasMessage(const std::string& text) const
    {
        for (const ImgErr& error : m_errors) {
            if (std::string(error.getMsg()).find(text) != std::string::npos)
                return true;
        }
        return false;
    }
    void clear() { m_errors.clear(); }

private:
    std::vector<ImgErr> m_errors;
};

} // namespace test
} // namespace image
} // namespace tamrix
