// QvBmpPngFile.h: a CBmp32 as a PNG file, to look at what was drawn and for
// the golden pictures of tests. Paths are host paths (UTF-8).
#pragma once

#include "QvLibC/Graphics/QvBmp32.h"
#include "platform/Png.h"

#include <string>

// Writes the bitmap (replacing the file atomically). PngAlpha::Drop writes
// what a screen shows; Keep writes the alpha byte as well. A bitmap without
// pixels gives kErrorInvalidParameter.
platform::SystemError SaveBmp32AsPng(const CBmp32& bitmap, const std::string& hostPath,
                                     platform::PngAlpha alpha = platform::PngAlpha::Drop);

// Reads a PNG into the bitmap (resized to the picture). On failure the
// bitmap is unchanged and `problem` says why.
platform::SystemError LoadBmp32FromPng(CBmp32& bitmap, const std::string& hostPath, std::string& problem);
