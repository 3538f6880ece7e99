// QvRowFunctions.h: the rasteriser's twelve pixel row functions and the
// coverage curve of its anti-aliased edges.
//
// Pixels and colours are 32-bit words 0xAARRGGBB (QvPixelBlends.h has the
// formulas). Runs are `count` consecutive pixels of one row; a count of 0 or
// less does nothing. Target and source runs may not overlap partially.
//
// Both tables are filled once by InitPixelTables at library start-up, before
// any window or worker thread exists, and are read-only afterwards, so any
// thread may use them. Drawing code selects a slot once per call or per row,
// never per pixel.
#pragma once

#include <cstdint>

struct CRowFunctions {
    // Slot order is fixed: callers and the blend-mode table refer to slots.
    // 0: colour c onto one pixel with weight k (0..255) x c's alpha, out of 65025.
    void (*BlendPixelWeighted)(uint32_t* pixel, uint32_t colour, uint32_t weight);
    // 1: colour c onto one pixel by c's alpha.
    void (*BlendPixel)(uint32_t* pixel, uint32_t colour);
    // 2: source words whose alpha is not 0 copied whole (blend mode 1).
    void (*CopyRowMasked)(uint32_t* target, const uint32_t* source, int32_t count);
    // 3: source words copied whole (blend mode 0).
    void (*CopyRow)(uint32_t* target, const uint32_t* source, int32_t count);
    // 4: `count` pixels `step` pixels apart (a column when step = the row
    // length): set to c when c is opaque, else c blended by its alpha.
    void (*FillColumn)(uint32_t* first, uint32_t colour, int32_t count, int32_t step);
    // 5: as FillColumn with step 1.
    void (*FillRow)(uint32_t* first, uint32_t colour, int32_t count);
    // 6: as TintRow where the source alpha is not 0 (blend mode 7).
    void (*TintRowMasked)(uint32_t* target, const uint32_t* source, int32_t count, uint32_t colour);
    // 7: colour c over the source by c's alpha, source alpha ignored (blend mode 6).
    void (*TintRow)(uint32_t* target, const uint32_t* source, int32_t count, uint32_t colour);
    // 8: the source's grey at a quarter of its alpha (blend mode 5).
    void (*DisableRow)(uint32_t* target, const uint32_t* source, int32_t count);
    // 9: source blended with weight k x source alpha, out of 65025 (blend
    // mode 4). k is 0..255 in a whole word; callers pass the upper bits 0.
    void (*BlendRowConstAlpha)(uint32_t* target, const uint32_t* source, int32_t count,
                               uint32_t constantAlpha);
    // 10: target alpha = max of both, then as BlendRowAlpha (blend mode 3).
    void (*BlendRowMaxAlpha)(uint32_t* target, const uint32_t* source, int32_t count);
    // 11: source blended by its alpha (blend mode 2).
    void (*BlendRowAlpha)(uint32_t* target, const uint32_t* source, int32_t count);
};

// All slots null until InitPixelTables.
extern CRowFunctions RowFunctions;

// Entry v = floor(255 x (v / 255)^0.7 + 0.5): the weight used for a linear
// coverage v (0..255). Thin lines and soft edges look heavier than linear
// coverage would make them. All 0 until InitPixelTables.
extern int32_t CoverageCurve[256];

// Fills CoverageCurve, then RowFunctions. Idempotent; no failure.
void InitPixelTables();
