/*
 * Decodes an image page by page and feeds each decoded page's palette indexes into one
 * ImageSimcodeCalculator and a histogram per page. It then chooses which pages' histograms set the
 * colour facts, and finishes the code. The constructor does all the work: it makes the decoder,
 * throwing when there is none or no header. It runs process only inside the dimension limits, then
 * charges the decoder's extra work to the budget. decodedPage charges each page's filled rows as
 * the page is fetched, and the accessors read the decoder's header afterwards.
 */
#include "libsimcode/ImageSimcodeAlgorithm.h"

#include "libdebug/Assert.h"
#include "libimage/ImageErrorHandler.h"
#include "libimage/ImageInfo.h"
#include "libimage/IndexedImage.h"
#include "libimage/IndexedImageDecoder.h"
#include "libsimcode/ImageDecodeException.h"
#include "libsimcode/ImageHistogram.h"
#include "libsimcode/ImagePixelBudget.h"
#include "libsimcode/ImageSimcodeCalculator.h"

#include <algorithm>
#include <vector>

namespace tamrix {
namespace simcode {

namespace {

// Decoder reports are not logged: a damaged image is the sender's affair.
class EmptyErrHandler : public image::ImageErrorHandler {
public:
    bool onError(const image::ImgErr&) override { return true; }
};

EmptyErrHandler s_emptyErrHandler;

// Ten indexes form one unit for the calculator, and a group runs on across the end of a row.
const int IMAGE_GROUP_SIZE = 10;
const int IMAGE_MAX_BORDER = 20;

// Feeds the page's non-uniform groups of 10 indexes into the calculator
// and counts every index into the histogram; the pixels walked. Rows the
// decoder did not fill hold no data, only the zeros they were made with,
// and are not walked: those below the rows read, or, for an interlaced GIF
// cut short, those between the rows of the passes that ran.
std::uint64_t walkImagePage(image::IndexedImage& img, ImageHistogram& histogram, ImageSimcodeCalculator& calculator)
{
    const int w = img.getWidth();
    const int h = img.getHeight();
    // The border is a twentieth of each side, at most 20. A 300-wide page loses 15 columns on each
    // side and a 1000-wide page loses 20. A page narrower than 20 loses none.
    const int bx = std::min(w / 20, IMAGE_MAX_BORDER);
    const int by = std::min(h / 20, IMAGE_MAX_BORDER);
    unsigned char group[IMAGE_GROUP_SIZE];
    int filled = 0;
    std::uint64_t walked = 0;
    for (int y = by; y < h - by; ++y) {
        if (!img.isRowDecoded(y))
            continue;
        const unsigned char* row = img.getScanline(y);
        for (int x = bx; x < w - bx; ++x) {
            const unsigned char v = row[x];
            histogram.count(v);
            group[filled++] = v;
            ++walked;
            if (filled == IMAGE_GROUP_SIZE) {
                // A group of ten equal indexes, such as a flat background, is still counted in the
                // histogram but is not hashed.
                if (std::count(group, group + IMAGE_GROUP_SIZE, group[0]) != IMAGE_GROUP_SIZE)
                    calculator.consume(group, IMAGE_GROUP_SIZE);
                filled = 0;
            }
        }
    }
    // The last, shorter group is fed even when all its indexes are equal.
    if (filled)
        calculator.consume(group, static_cast<unsigned long>(filled));
    TAMRIX_ASSERT(img.getColorMap());
    histogram.compute(img.getColorMap());
    return walked;
}

// This pairs a page's histogram with its decoder page number, which walkedPageBefore uses as the
// final tie-break.
struct WalkedPage {
    ImageHistogram histogram;
    unsigned int page;
};

// Dominance descending, used colours ascending, the later page first: the
// order in which inserting each page before the first entry of lower
// dominance, or of equal dominance and at least its colours, leaves them.
bool walkedPageBefore(const WalkedPage& a, const WalkedPage& b)
{
    if (a.histogram.dominance != b.histogram.dominance)
        return a.histogram.dominance > b.histogram.dominance;
    if (a.histogram.usedColors != b.histogram.usedColors)
        return a.histogram.usedColors < b.histogram.usedColors;
    return a.page > b.page;
}

// The first of the sorted pages whose counts describe the image.
std::size_t chooseByColors(const std::vector<WalkedPage>& pages, int d, int maxUsed)
{
    // With a top dominance of 80 or less, every page counts.
    if (d <= 80)
        return 0;
    // With maxUsed 50 the limit is 30. Leading pages of at most 30 colours and dominance above 80
    // are skipped, and if that would skip every page, all pages count.
    const int limit = maxUsed * 6 / 10;
    std::size_t i = 0;
    while (i < pages.size() && pages[i].histogram.usedColors <= limit && pages[i].histogram.dominance > 80)
        ++i;
    return i == pages.size() ? 0 : i;
}

std::size_t chooseByDominance(const std::vector<WalkedPage>& pages, int d, int maxUsed, std::uint64_t n)
{
    std::size_t cur = 0;
    // Walks the run of pages at the top whose dominance falls by at most 1 per step and stays
    // above 80.
    int current = pages[0].histogram.dominance;
    std::uint64_t k = 0;
    for (;;) {
        // The first page more than 3 below the top dominance ends the run, and merging starts at
        // that page.
        if (current < d - 3)
            return cur;
        ++cur;
        ++k;
        if (cur == pages.size() || pages[cur].histogram.dominance <= 80 ||
            pages[cur].histogram.dominance < current - 1)
            break;
        current = pages[cur].histogram.dominance;
    }
    // With four or more pages, the run must cover about two fifths of them. For dominances 99, 98,
    // 97, 90 the run has k=3 pages, and 3*5/4 = 3 is at least 2, so merging starts at the page of
    // dominance 90. With fewer than four pages the test always passes, and cur may equal the page
    // count, leaving no page merged.
    if (k * 5 / n >= (n >= 4 ? 2u : 1u))
        return cur;
    // A run that is too short leaves the choice to the colour rule.
    return chooseByColors(pages, d, maxUsed);
}

} // namespace

ImageSimcodeAlgorithm::ImageSimcodeAlgorithm(sdkbase::MemoryManager&, const void* data, unsigned long size,
                                             const ImageDimensions& limits, ImagePixelBudget* budget)
    : m_budget(budget), m_simBytes(0), m_totalBytes(0)
{
    // Without a budget, the decoder gets the library's own maximum of work. With one, it gets what
    // the mail has left.
    m_decoder.reset(image::IndexedImageDecoder::getDecoder(
        s_emptyErrHandler, static_cast<const unsigned char*>(data), size,
        budget ? budget->left() : image::IndexedImageDecoder::MAX_IMAGE_WORK));
    if (!m_decoder.get())
        throw ImageDecodeException(__FILE__, __LINE__);
    const image::ImageInfo* info = m_decoder->getImageInfo();
    if (!info)
        throw ImageDecodeException(__FILE__, __LINE__);
    // Width times height is computed in 64 bits, so a claimed 10000 x 10000 cannot overflow. It is
    // set before the limit check, so an image outside the limits still reports its size.
    m_totalBytes = static_cast<std::uint64_t>(info->width) * info->height;
    const std::int64_t width = info->width;
    const std::int64_t height = info->height;
    // The limits are inclusive at both ends.
    if (limits.minWidth <= width && width <= limits.maxWidth && limits.minHeight <= height &&
        height <= limits.maxHeight)
        process();
    // The decoder's extra work is charged whether or not process ran.
    if (m_budget)
        m_budget->spend(m_decoder->getExtraWork());
}

ImageSimcodeAlgorithm::~ImageSimcodeAlgorithm() = default;

ImageFileType ImageSimcodeAlgorithm::getImageType() const
{
    switch (static_cast<int>(m_decoder->getImageType())) {
    case image::IndexedImageDecoder::IMAGE_GIF:
        return FILE_GIF;
    case image::IndexedImageDecoder::IMAGE_PNG:
        return FILE_PNG;
    case image::IndexedImageDecoder::IMAGE_JPEG:
        return FILE_JPEG;
    // Decoder type 0 is written as FILE_BMP.
    case 0:
        return FILE_BMP;
    default:
        return FILE_OTHER;
    }
}

std::uint32_t ImageSimcodeAlgorithm::getImageWidth() const
{
    const image::ImageInfo* info = m_decoder->getImageInfo();
    // Returns 0 when the decoder has no header info.
    return info ? info->width : 0;
}

std::uint32_t ImageSimcodeAlgorithm::getImageHeight() const
{
    const image::ImageInfo* info = m_decoder->getImageInfo();
    return info ? info->height : 0;
}

std::uint32_t ImageSimcodeAlgorithm::getPageCount() const
{
    const image::ImageInfo* info = m_decoder->getImageInfo();
    return info ? info->pageCount : 0;
}

image::IndexedImage* ImageSimcodeAlgorithm::decodedPage()
{
    image::IndexedImage* img = m_decoder->getImage();
    if (img && m_budget)
        m_budget->spend(static_cast<std::uint64_t>(img->getWidth()) *
                        static_cast<std::uint64_t>(std::max(img->getNrCorrectScanLines(), 0)) *
                        image::IndexedImageDecoder::PIXEL_WORK);
    return img;
}

void ImageSimcodeAlgorithm::process()
{
    const std::uint32_t pages = getPageCount();
    // With no pages, m_code keeps its default value and m_simBytes stays 0.
    if (pages == 0)
        return;
    ImageSimcodeCalculator calculator(EXTENDED_IMAGE_2);
    ImageHistogram merged;
    int saturation = 1;
    int usedColors = 0;
    // When a single page fails to decode there is no code. Otherwise that page's histogram alone
    // gives saturation and colour count.
    if (pages == 1) {
        image::IndexedImage* img = decodedPage();
        if (!img)
            return;
        walkImagePage(*img, merged, calculator);
        saturation = merged.saturation;
        usedColors = merged.usedColors;
    } else {
        // This is a running average weighted by each page's in-palette pixels, seeded with weight
        // 1 and saturation 1. A first page of weight 99 and saturation 201 gives (1*1 +
        // 201*99)/100 = 199.
        std::uint64_t runningSaturation = 1;
        std::uint64_t runningWeight = 1;
        int maxUsed = 0;
        std::vector<WalkedPage> walked;
        // Pages from MAX_PAGES on are neither decoded nor walked.
        for (std::uint32_t page = 0; page < pages && page < MAX_PAGES; ++page) {
            image::IndexedImage* img = decodedPage();
            if (img) {
                WalkedPage entry;
                entry.page = page;
                // A page that walked no pixels added nothing to the hash and is left out of the
                // ranking.
                if (walkImagePage(*img, entry.histogram, calculator) > 0) {
                    const ImageHistogram& h = entry.histogram;
                    maxUsed = std::max(maxUsed, h.usedColors);
                    if (h.weight > 0) {
                        const std::uint64_t w = static_cast<std::uint64_t>(h.weight);
                        runningSaturation =
                            (runningWeight * runningSaturation + static_cast<std::uint64_t>(h.saturation) * w) /
                            (runningWeight + w);
                        runningWeight += w;
                    }
                    walked.push_back(entry);
                }
                // Called for each decoded page, so no trigram spans two pages.
                calculator.switchPage();
            }
            // Advanced for every page, decoded or not, so each page number stays that of the
            // decoder's page.
            m_decoder->switchToNextPage();
        }
        // Sorting puts the most dominant pages first. The choose functions then return the index
        // from which histograms are merged, skipping leading pages that are mostly one colour.
        std::sort(walked.begin(), walked.end(), walkedPageBefore);
        if (!walked.empty()) {
            const int d = walked[0].histogram.dominance;
            std::size_t first = 0;
            // A top dominance of 95 or more tries the dominance run first. From 80 to 94 only the
            // colour rule applies, and below 80 every page counts.
            if (d >= 95)
                first = chooseByDominance(walked, d, maxUsed, walked.size());
            else if (d >= 80)
                first = chooseByColors(walked, d, maxUsed);
            for (std::size_t i = first; i < walked.size(); ++i)
                merged.add(walked[i].histogram);
        }
        // A null map derives only dominance and usedColors; the saturation used is the running
        // average instead.
        merged.compute(nullptr);
        saturation = static_cast<int>(runningSaturation);
        usedColors = merged.usedColors;
    }
    const image::ImageInfo* info = m_decoder->getImageInfo();
    if (!info)
        return;
    calculator.setImageFileType(getImageType());
    calculator.setColorDepth(static_cast<int>(info->bitsPerPixel));
    calculator.setMultipage(pages > 1);
    calculator.setColorSaturation(saturation);
    calculator.setNumberOfUsedColors(usedColors);
    // This is the header's pixel count, which the calculator divides by the bytes hashed to make
    // byte 24.
    calculator.setOriginalSize(m_totalBytes);
    // The second value is the number of bytes hashed, kept as simBytes.
    const std::pair<sdkbase::Fingerprint, std::uint64_t> result = calculator.finish();
    m_code = result.first;
    m_simBytes = result.second;
}

} // namespace simcode
} // namespace tamrix
