/*
 * Saving passes the bitmap's pixel base and stride straight to the PNG writer; loading decodes
 * into a temporary image, and only after that succeeds resizes the bitmap and copies the rows.
 */
#include "QvLibC/Graphics/QvBmpPngFile.h"

#include <cstring>

platform::SystemError SaveBmp32AsPng(const CBmp32& bitmap, const std::string& hostPath, platform::PngAlpha alpha)
{
    if (bitmap.Width() <= 0 || bitmap.Height() <= 0) return platform::kErrorInvalidParameter;
    return platform::WritePng(hostPath, bitmap.Width(), bitmap.Height(), bitmap.PixelBase(), bitmap.Stride(), alpha);
}

platform::SystemError LoadBmp32FromPng(CBmp32& bitmap, const std::string& hostPath, std::string& problem)
{
    platform::PngImage image;
    const platform::SystemError error = platform::ReadPng(hostPath, image, problem);
    if (error != platform::kErrorNone) return error;
    bitmap.SetSize(image.width, image.height);
    const std::size_t rowBytes = static_cast<std::size_t>(image.width) * sizeof(uint32_t);
    // Source rows are packed image.width elements apart, so row 2 of a 100-wide picture starts at
    // element 200; Row(y) finds the target row, so the two spacings may differ.
    for (int32_t y = 0; y < image.height; ++y)
        std::memcpy(bitmap.Row(y), image.pixels.data() + static_cast<std::size_t>(y) * image.width, rowBytes);
    return platform::kErrorNone;
}
