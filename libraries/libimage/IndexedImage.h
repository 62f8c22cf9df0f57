// An 8-bit image of palette indexes, the output of every decoder. It owns
// its colour map only when told so: GIF frames and palette PNGs own theirs,
// gray and 3-3-2 images share the static maps.
#pragma once

#include "libbase/UniquePtr.h"
#include "libimage/Image.h"
#include "libimage/PixelBuffer.h"


namespace tamrix {
namespace image {

class ImageErrorHandler;

class IndexedImage : public Image {
public:
    // The order in which the decoder wrote the rows, which says where the
    // rows counted as correct lie when a decode stopped early.
    enum RowOrder {
        // Top to bottom: the correct rows are the top ones.
        ROWS_TOP_DOWN,
        // GIF's four interlace passes: the correct rows are those of the
        // passes that ran, spread over the whole height.
        ROWS_GIF_INTERLACED
    };

    // Null after a report (too large, no memory); a map offered for
    // ownership then stays with the caller.
    static IndexedImage* create(ImageErrorHandler& handler, int width, int height, const ColorMap* colorMap,
                                bool ownColorMap);

    IndexedImage();
    ~IndexedImage() override;
    IndexedImage(const IndexedImage&) = delete;
    IndexedImage& operator=(const IndexedImage&) = delete;

    bool init(ImageErrorHandler& handler, int width, int height, const ColorMap* colorMap, bool ownColorMap);
    void replaceColorMap(const ColorMap* map, bool own);
    void done();

    unsigned char* getImageData() override { return m_imageData.data(); }
    unsigned char* getScanline(int lineNr) override;
    const ColorMap* getColorMap() const override { return m_colorMap; }
    int getBpp() const override { return 8; }
    bool isGrayscale() const override { return false; }
    int getWidth() const override { return m_width; }
    int getHeight() const override { return m_height; }
    void setNrCorrectScanLines(int lines) override { m_correctScanLines = lines; }
    int getNrCorrectScanLines() const override { return m_correctScanLines; }

    void setRowOrder(RowOrder order) { m_rowOrder = order; }
    // Whether row lineNr was written by the decoder, rather than holding
    // the zeros the image was made with.
    bool isRowDecoded(int lineNr) const;

private:
    int m_width;
    int m_height;
    PixelBuffer m_imageData;
    const ColorMap* m_colorMap;
    // Set only when the image owns m_colorMap.
    base::UniquePtr<const ColorMap> m_ownedColorMap;
    int m_correctScanLines;
    RowOrder m_rowOrder;
};

} // namespace image
} // namespace tamrix
