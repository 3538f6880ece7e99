// QvScreenMetrics.h: the screen and the shared back buffer.
//
// Every position and size of the owner-drawn user interface is designed for
// a reference size (240 x 320 in portrait, 320 x 240 in landscape, 240 x 240
// on a square screen) and scaled to the screen with integer arithmetic,
// multiplication first:
//     x * ScreenWidth / ReferenceWidth,   y * ScreenHeight / ReferenceHeight
// (a 240 x 320 design fills a 480 x 640 screen at twice the size). Windows
// draw into BackBuffer, which always has the screen's size, before it
// reaches the screen; the metrics own it.
//
// The back buffer is a CBmp32 of the graphics library, which Base cannot
// name: the graphics library lends Base the three operations it needs
// (SetBackBufferFactory, from its start-up registration). Without a factory
// there is no back buffer (BackBuffer null) and the rest works as usual.
//
// Used on the user-interface thread only.
#pragma once

#include <cstdint>

class CBmp32;

struct BackBufferFactory {
    // A new 0 x 0 bitmap that keeps its device context.
    CBmp32* (*Create)() = nullptr;
    // The bitmap's virtual SetSize.
    void (*SetSize)(CBmp32* buffer, int32_t width, int32_t height) = nullptr;
    // Deletes it (its slot 0).
    void (*Delete)(CBmp32* buffer) = nullptr;
};

// The graphics library's operations; an empty factory removes them.
void SetBackBufferFactory(const BackBufferFactory& factory);

// Values of Orientation.
constexpr int32_t kOrientationPortrait = 0;    // height above width
constexpr int32_t kOrientationLandscape = 1;   // width above height
constexpr int32_t kOrientationSquare = 2;

struct CScreenMetrics {
    // Reads the screen (platform/Screen.h), resizes BackBuffer to it, then
    // sets the reference size and orientation. The window toolkit calls it
    // again when the screen rotates.
    void Update();

    int32_t ScreenHeight = 0;     // pixels
    int32_t DpiY = 0;             // vertical dots per inch
    int32_t ScreenWidth = 0;      // pixels
    CBmp32* BackBuffer = nullptr;
    int32_t ReferenceHeight = 0;
    int32_t ReferenceWidth = 0;
    int32_t Orientation = kOrientationPortrait;
};

// Made by InitScreenMetrics, released by ReleaseScreenMetrics.
extern CScreenMetrics* GlobalScreenMetrics;

// Step 10 of LibraryInitialize: registers ReleaseScreenMetrics, makes the
// record with a 0 x 0 back buffer, runs Update, sets GlobalScreenMetrics.
void InitScreenMetrics();
// Exit procedure: deletes the back buffer and the record.
void ReleaseScreenMetrics();
