// QvNightscreen.h: the installer's night screen. Pictures and image lists
// are recoloured through the runtime layer's night-screen object
// (QvLibNightScreen.h) while its night mode is on, so that they suit a
// dark display, and get their original pixels back, byte for byte, when it
// goes off.
//
// A registered image list keeps a copy of its original pictures while
// night mode is on; the list itself then holds the converted ones. The
// program loads the night screen at its start (LoadNightScreen) and
// releases it at its end; a form registers its image lists while it lives.
//
// User-interface thread only.
#pragma once

#include "desktop-installer/QvLib/QvLibNightScreen.h"

#include <QImage>

namespace setup {

class TImageList;

// The description of a bitmap: format code by its bits per pixel, pitch
// CalcPitch(width, bits, 32), width, height, -1.
qvlib::BitmapDescription GetBitmapDescription(const QImage& bitmap);

// The runtime layer's object, with NightScreenChanged registered; none
// before LoadNightScreen or after ReleaseNightScreen.
void LoadNightScreen();
void ReleaseNightScreen();
qvlib::NightScreen* CurrentNightScreen();
bool NightModeActive();

void RegisterNightScreenImageList(qvlib::NightScreen* object, TImageList& list);
// Nothing for a list that was never registered.
void UnregisterNightScreenImageList(qvlib::NightScreen* object, TImageList& list);
// The object's change callback: every registered list, from the last to
// the first; kind 0 converts again from the originals, 1 restores them,
// 2 makes night copies.
void NightScreenChanged(void* context, int32_t kind);

// The destination cleared, sized like the source and filled with the
// source's pictures converted.
void NightScreenConvertImageList(const qvlib::NightScreen* object, TImageList& destination, const TImageList& source);
// 24-bit and 32-bit bitmaps are converted in place; other formats stay.
void NightScreenConvertBitmap(const qvlib::NightScreen* object, QImage& bitmap);
// Colour pictures (RGB, or RGB with alpha) through the 24-bit conversion,
// the alpha channel untouched; grey and palette pictures stay.
void NightScreenConvertPng(const qvlib::NightScreen* object, QImage& picture);

} // namespace setup
