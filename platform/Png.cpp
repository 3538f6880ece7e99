// Png.cpp: libpng's simplified interface, which reports errors through the
// image record (no setjmp crosses our frames).
#include "platform/Png.h"

#include "platform/AtomicFile.h"
#include "platform/Log.h"

#include <png.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <limits>

namespace platform {
namespace {

// Larger files are not pictures this program looks at.
constexpr off_t kMaxPngFileBytes = off_t{256} << 20;

// Reads a whole host file; the error is the device's number for errno.
SystemError ReadHostFileBytes(const std::string& hostPath, std::string& bytes)
{
    // Without O_NONBLOCK, opening a named pipe would wait for a writer; the
    // check for a regular file below then refuses it.
    const int fd = ::open(hostPath.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        const int error = errno;
        LogErrno("open", hostPath, error);
        return SystemErrorFromErrno(error);
    }
    struct stat info {};
    SystemError result = kErrorNone;
    if (::fstat(fd, &info) != 0) {
        result = SystemErrorFromErrno(errno);
    } else if (!S_ISREG(info.st_mode) || info.st_size > kMaxPngFileBytes) {
        result = kErrorBadFormat;
    } else {
        bytes.resize(static_cast<std::size_t>(info.st_size));
        std::size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                result = SystemErrorFromErrno(errno);
                break;
            }
            if (n == 0) break;                         // shrank meanwhile
            done += static_cast<std::size_t>(n);
        }
        bytes.resize(done);
    }
    ::close(fd);
    return result;
}

} // namespace

SystemError WritePng(const std::string& hostPath, int32_t width, int32_t height, const uint32_t* pixels,
                     int32_t strideBytes, PngAlpha alpha)
{
    if (width < 1 || height < 1 || pixels == nullptr || strideBytes < int64_t{width} * 4 || strideBytes % 4 != 0 ||
        int64_t{width} * height > kMaxPngPixels)
        return kErrorInvalidParameter;
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    // Row strides count components, one byte each. The simplified interface
    // writes every component it is given, so an RGB file is written from a
    // packed copy without the fourth bytes.
    std::string packed;
    const void* buffer = pixels;
    png_int_32 rowStride = strideBytes;
    if (alpha == PngAlpha::Keep) {
        image.format = PNG_FORMAT_BGRA;                // little-endian words: B, G, R, A
    } else {
        image.format = PNG_FORMAT_BGR;
        packed.resize(static_cast<std::size_t>(width) * height * 3);
        for (int32_t y = 0; y < height; ++y) {
            const auto* row = reinterpret_cast<const uint8_t*>(pixels) + static_cast<std::ptrdiff_t>(y) * strideBytes;
            char* out = packed.data() + static_cast<std::ptrdiff_t>(y) * width * 3;
            for (int32_t x = 0; x < width; ++x) std::memcpy(out + x * 3, row + x * 4, 3);
        }
        buffer = packed.data();
        rowStride = width * 3;
    }
    // Room for the largest file the picture can make, so that it is encoded
    // once (asking for the size first would compress it twice).
    png_alloc_size_t size = PNG_IMAGE_PNG_SIZE_MAX(image);
    std::string encoded(size, '\0');
    if (!png_image_write_to_memory(&image, encoded.data(), &size, 0, buffer, rowStride, nullptr)) {
        Log(LogLevel::Warning, std::string("PNG encoding failed: ") + image.message);
        png_image_free(&image);
        return kErrorNotEnoughMemory;
    }
    encoded.resize(size);
    return ReplaceHostFile(hostPath, encoded);
}

SystemError ReadPng(const std::string& hostPath, PngImage& result, std::string& problem)
{
    result = PngImage{};
    problem.clear();
    std::string bytes;
    if (const SystemError error = ReadHostFileBytes(hostPath, bytes); error != kErrorNone) {
        problem = error == kErrorBadFormat ? "not a regular file of a picture's size" : "cannot be read";
        return error;
    }
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) {
        problem = image.message;
        png_image_free(&image);
        return kErrorBadFormat;
    }
    if (image.width == 0 || image.height == 0 || int64_t{image.width} * image.height > kMaxPngPixels) {
        problem = "picture too large";
        png_image_free(&image);
        return kErrorBadFormat;
    }
    image.format = PNG_FORMAT_BGRA;
    std::vector<uint32_t> pixels(static_cast<std::size_t>(image.width) * image.height);
    // Words are stored little-endian: bytes B, G, R, A make 0xAARRGGBB.
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
        problem = image.message;
        png_image_free(&image);
        return kErrorBadFormat;
    }
    result.width = static_cast<int32_t>(image.width);
    result.height = static_cast<int32_t>(image.height);
    result.pixels = std::move(pixels);
    return kErrorNone;
}

} // namespace platform
