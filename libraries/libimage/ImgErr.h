// One report of an image decoder: what went wrong (id), how badly (type),
// where it was raised and, optionally, the library's own text. Reports go
// to an ImageErrorHandler and live only for that call.
#pragma once

#include <cstdint>
#include <string>

namespace tamrix {
namespace image {

class ImgErr {
public:
    enum ErrorId : std::uint32_t {
        ERR_NONE = 0,
        ERR_HEADER = 1,
        ERR_IMAGE_DATA = 2,
        ERR_NO_FRAMES = 3,
        ERR_FILE_TOO_SMALL = 4,
        ERR_FILE_TOO_LARGE = 5,
        ERR_TOO_LARGE_DIMENSIONS = 6,
        ERR_WRONG_DIMENSIONS = 7,
        ERR_UNSUPPORTED_COLOR_SPACE = 8,
        ERR_BUFFER_OVERFLOW = 9,
        ERR_UNEXPECTED_SYMBOL = 10,
        ERR_UNEXPECTED_EOF = 11,
        ERR_SUPERFLUOUS_DATA = 12,
        ERR_NO_COLOR_MAP = 13,
        ERR_OUT_OF_MEMORY = 14,
        ERR_IO = 15,
        ERR_DECODER = 16,
    };

    enum ErrorType : std::uint32_t {
        TYPE_NONE = 0,
        // The result is not harmed, or is clipped.
        TYPE_WARNING = 1,
        // Damaged data was repaired, skipped or cut short; a result remains.
        TYPE_ERROR = 2,
        // The decoder or the image cannot be produced.
        TYPE_FATAL = 3,
    };

    ImgErr();
    // file must be a static text; it is never copied.
    ImgErr(ErrorId id, ErrorType type, const char* file, std::uint64_t line, const char* message = nullptr);

    void swap(ImgErr& other);
    void reset();

    ErrorId getErrorId() const { return m_id; }
    ErrorType getType() const { return m_type; }
    const char* getFile() const { return m_file; }
    std::uint64_t getLine() const { return m_line; }
    const char* getMsg() const { return m_message.c_str(); }
    const char* getDesc() const;

private:
    ErrorId m_id;
    ErrorType m_type;
    const char* m_file;
    std::uint64_t m_line;
    std::string m_message;
};

} // namespace image
} // namespace tamrix
