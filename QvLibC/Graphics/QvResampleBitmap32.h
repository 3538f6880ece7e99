// QvResampleBitmap32.h: scaling of 32-bit pixels with alpha (0xAARRGGBB,
// format 9) by an area-weighted box filter, first along the rows, then along
// the columns. Colours are averaged weighted by alpha, so transparent pixels
// do not darken the edges of a symbol. Arithmetic in double precision.
//
// Pixel arrays: width x height words, rows one after another without a gap.
#pragma once

#include "QvLibC/Base/QvPtrList.h"

#include <cstdint>
#include <memory>

// Output i of a filter: the inputs first..last (inclusive) with one weight
// each.
struct CBoxFilterEntry {
    int32_t first = 0;
    int32_t last = 0;
    const double* weights = nullptr;
};

// The filter of one direction: `count` entries, entries and weights in the
// same heap block as this record.
struct CBoxFilter {
    int32_t count = 0;
    const CBoxFilterEntry* entries = nullptr;
};

using CBoxFilterBlock = std::unique_ptr<CBoxFilter, CMemFreeDeleter>;

// The filter for n outputs from m inputs (both at least 1, else null), with
// k = m / n: output i is centred on c = i k + k / 2 and reads the inputs
// from (int)(c - k / 2) to (int)(c + k / 2) (at most m - 1).
//   shrinking (n < m): weight = coverage of the input by the output's box
//     (1 inside, falling linearly over the box's edge) x n / m;
//   enlarging: a single input weighs 1; two inputs weigh w = last x n / m - i
//     and 1 - w.
CBoxFilterBlock BuildBoxFilter(int32_t n, int32_t m);

// Scales `source` (sourceWidth x sourceHeight) into `target` (targetWidth x
// targetHeight): equal sizes copy, otherwise a horizontal pass into a
// scratch array of targetWidth x sourceHeight, then a vertical pass (a pass
// is skipped when its size is unchanged). Each output pixel: A = sum of a x w,
// colour = sum of c x a x w / A; below A = 0.5 the pixel is 0, else alpha =
// (int)(A + 0.5) and each colour (int)(colour + 0.5). A size of 0 or less
// (or a null array) does nothing.
void ResampleBitmap32(uint32_t* target, int32_t targetWidth, int32_t targetHeight, const uint32_t* source,
                      int32_t sourceWidth, int32_t sourceHeight);
