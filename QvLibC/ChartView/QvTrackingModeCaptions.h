// QvTrackingModeCaptions.h: the captions by which the view settings form and
// its tracking mode picker name the tracking modes of the chart view
// (CNavChartView::TrackingMode, 0..7). Modes 1 (follow), 4 (head up) and 7
// (wind up) have no caption: the program never offers them.
//
// Texts: Windows-1252, in the eight language slots (English, Dutch, German
// filled; the others fall back to English).
#pragma once

#include "QvLibC/Base/QvLanguageText.h"

#include <cstdint>

// The mode's caption record, or null for a mode without a caption or
// outside 0..7.
const CLanguageText* TrackingModeCaption(int32_t mode);
