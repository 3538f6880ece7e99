/*
 * Loads BMP pictures and draws them at a size scaled by the ratio of screen to reference
 * dimensions, or at their own size when there is no ratio to use.
 */
#include "QvLibC/UI/QvPictureDrawing.h"

#include "QvLibC/Base/QvScreenMetrics.h"
#include "QvLibC/Graphics/QvBmp32.h"

std::unique_ptr<CBmp32> LoadPicture(const CStr& path)
{
    auto picture = std::make_unique<CBmp32>(0, 0);
    int32_t error = 0;
    picture->LoadBmpFile(path, error);
    // A picture without rows or with a zero side is dropped even when no error was reported, so
    // the caller gets either null or a picture with pixels.
    if (error != 0 || !picture->HasRowTable() || picture->Width() == 0 || picture->Height() == 0) return nullptr;
    return picture;
}

int32_t ScaledPictureWidth(const CBmp32& picture)
{
    const CScreenMetrics* m = GlobalScreenMetrics;
    if (m == nullptr || m->ReferenceWidth == 0) return picture.Width();
    // Multiplied in 64 bits before dividing: width 25 on a 480 screen with reference 240 gives 50.
    return static_cast<int32_t>(int64_t{picture.Width()} * m->ScreenWidth / m->ReferenceWidth);
}

int32_t ScaledPictureHeight(const CBmp32& picture)
{
    const CScreenMetrics* m = GlobalScreenMetrics;
    if (m == nullptr || m->ReferenceHeight == 0) return picture.Height();
    return static_cast<int32_t>(int64_t{picture.Height()} * m->ScreenHeight / m->ReferenceHeight);
}

void DrawPictureInto(const CBmp32& picture, CBmp32& target, int32_t left, int32_t top, int32_t right,
                     int32_t bottom, uint32_t mode)
{
    // Pixel centres at whole numbers: edges lie half a pixel before them.
    picture.Draw(target, CRectD{left - 0.5, top - 0.5, right - 0.5, bottom - 0.5}, picture.GetPixelRect(), mode, 0);
}

void DrawScaledPicture(const CBmp32& picture, CBmp32& target, int32_t x, int32_t y, uint32_t mode)
{
    DrawPictureInto(picture, target, x, y, x + ScaledPictureWidth(picture), y + ScaledPictureHeight(picture), mode);
}
