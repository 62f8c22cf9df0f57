// The row walk of the PNG processors that read straight into their image.
// A plain image is read row by row into the image's own rows. An
// interlaced one is read pass row by pass row (seven Adam7 passes, libpng
// skipping the empty ones) into one scratch row, whose pixels are then put
// in their places: each pixel is written once, where libpng's own
// deinterlacing would merge every pass into full-width rows again.
#pragma once

#include <cstddef>
#include <vector>

namespace tamrix {
namespace image {

class PngRowWalker {
public:
    static constexpr int ADAM7_LAST_PASS = 6;
    static bool passIsEmpty(int width, int height, int pass);

    PngRowWalker();

    // One byte a pixel after libpng's transformations (gray or palette).
    void start(unsigned char* data, int width, int height, bool interlaced);
    // The first buffer for libpng, or null without data.
    unsigned char* first();
    // Takes the row libpng filled; the next buffer, or null at the end.
    unsigned char* next(unsigned char* row);
    // Rows of the image that hold all their pixels.
    int completedRows() const;

private:
    unsigned char* imageRow(int row) const;

    unsigned char* m_data;
    int m_width;
    int m_height;
    bool m_interlaced;
    bool m_finished;
    // Adam7 pass 0 to 6; always 0 for a plain image.
    int m_pass;
    // Row within the pass (the image row of a plain image).
    int m_row;
    std::vector<unsigned char> m_scratch;
};

} // namespace image
} // namespace tamrix
