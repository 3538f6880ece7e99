// QvPictureDrawing.h: the toolkit's pictures: loading a BMP file into a new
// CBmp32 (nothing on any failure: a missing, damaged or foreign file never
// leaves a half-read picture), and drawing one at its size scaled from the
// reference screen (w x W / RW, h x H / RH) with its top-left at an absolute
// back-buffer position.
#pragma once

#include "QvLibC/Base/QvStr.h"

#include <cstdint>
#include <memory>

class CBmp32;

// Null when the file cannot be read as a BMP picture.
std::unique_ptr<CBmp32> LoadPicture(const CStr& path);

int32_t ScaledPictureWidth(const CBmp32& picture);
int32_t ScaledPictureHeight(const CBmp32& picture);

// Draws the whole picture into `target` at (x, y) (pixel edges) with its
// scaled size and the blend mode.
void DrawScaledPicture(const CBmp32& picture, CBmp32& target, int32_t x, int32_t y, uint32_t mode);
// The same into an explicit destination rectangle (pixel edges).
void DrawPictureInto(const CBmp32& picture, CBmp32& target, int32_t left, int32_t top, int32_t right,
                     int32_t bottom, uint32_t mode);
