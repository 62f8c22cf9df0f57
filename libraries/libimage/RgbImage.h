// A 24-bit image, red, green, blue a pixel. No decoder makes one: the
// colour PNG path, interlaced or not, maps each row straight onto a palette.
#pragma once

#include "libimage/Image.h"
#include "libimage/PixelBuffer.h"


namespace tamrix {
namespace image {

class ImageErrorHandler;

class RgbImage : public Image {
public:
    // Null after a report (too large, no memory).
    static RgbImage* create(ImageErrorHandler& handler, int width, int height);

    RgbImage();
    ~RgbImage() override;
    RgbImage(const RgbImage&) = delete;
    RgbImage& operator=(const RgbImage&) = delete;

    bool init(ImageErrorHandler& handler, int width, int height);
    // Same size, pixels and count of correct rows; null if creation fails.
    RgbImage* clone(ImageErrorHandler& handler) const;
    void done();

    unsigned char* getImageData() override { return m_imageData.data(); }
    unsigned char* getScanline(int lineNr) override;
    const ColorMap* getColorMap() const override { return nullptr; }
    int getBpp() const override { return 24; }
    bool isGrayscale() const override { return false; }
    int getWidth() const override { return m_width; }
    int getHeight() const override { return m_height; }
    void setNrCorrectScanLines(int lines) override { m_correctScanLines = lines; }
    int getNrCorrectScanLines() const override { return m_correctScanLines; }

private:
    int m_width;
    int m_height;
    PixelBuffer m_imageData;
    int m_correctScanLines;
};

} // namespace image
} // namespace tamrix
