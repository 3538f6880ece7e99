// QvTrackLayer.h: the painters of recorded and loaded tracks.
//
// A track is drawn as a chain of chords chosen by subdividing it along its
// cumulative distance (0.1 m units, stored with every point), so no point
// geometry is computed for stretches that are short on the screen; stretches
// that cannot reach the visible circle around the view centre are culled
// with the same integer distances. Every chord is drawn with two halo lines
// one pixel to either side and then, in the track's colour, from the
// segment index (QvTrackSegmentIndex.h), which keeps up to 200 chords,
// newest first. Time marks, time labels and the replay marker are placed on
// the indexed chords without searching the track's points again.
//
// Units and frames: pixels are doubles, centres at whole numbers, y down;
// times are DateTime values (days), UTC unless called local; local time is
// UTC + offset minutes; intervals in seconds; the view scale in metres per
// pixel; radii in metres; positions in radians (WGS 84). Sizes in screen
// units (ScaleX / ScaleY, QvScreenScale.h).
//
// The painters keep no state; user-interface thread only. Colours: the
// overlay colours (QvOverlayColours.h: track halo, name and time label
// fills, label text); the track's own colour, dimmed at night.
#pragma once

#include "QvLibC/ChartView/QvTrackDrawContext.h"
#include "QvLibC/Geometry/QvPoint2D.h"
#include "QvLibC/Nav/QvTrackSegmentIndex.h"
#include "platform/Fonts.h"

#include <cstdint>

class CBmp32;
class CGeodeticCalibration;

// What DrawTrack draws besides the chords.
struct TrackLayerOptions {
    int32_t majorMarkInterval = 0;    // seconds; 0 none. Labelled when labels are on.
    int32_t minorMarkInterval = 0;    // seconds; 0 none
    int32_t utcOffset = 0;            // minutes, local time minus UTC
    bool labels = false;              // time labels and the name label
    platform::Font* font = nullptr;   // label font (null: the stock font)
    bool replay = false;              // draw the replay marker instead of the name label
    bool replayedTrack = false;       // this track is the one being replayed
    double replayTime = 0.0;          // DateTime, UTC
};

// Rebuilds `index` for its track and draws the track: halo lines, chords,
// time marks and labels (timed tracks), the replay marker or the name label.
// A track with fewer than 2 points (or none) draws nothing and leaves the
// index empty.
void DrawTrack(CBmp32& bitmap, const CGeodeticCalibration& calibration, const CGeoPos& viewCentre,
               double viewScale, double visibleRadius, CTrackSegmentIndex& index,
               const TrackLayerOptions& options);

// The recursive subdivision of points a .. b (a < b): draws the halo lines
// of the chords it keeps and appends them to the index, the later half
// first. `pixelB` and `excessB` describe point b; `pixelA` receives point
// a's pixel (unless the index filled up before the earlier half was
// reached) and `excessA` its excess (0.1 m beyond the visible circle,
// negative inside; not computed when `inside`). `inside`: the whole stretch
// is known to lie inside the visible circle.
void DrawTrackRange(TrackDrawContext& context, CTrackSegmentIndex& index, int32_t a, int32_t b, CPoint2D& pixelA,
                    const CPoint2D& pixelB, int64_t& excessA, int64_t excessB, bool inside);

// Time marks every `interval` seconds of local time on the indexed chords,
// when they average more than `minimumSpacing` pixels apart along the
// track; labelled when `labels`.
void DrawTrackTimeMarks(CBmp32& bitmap, double viewScale, const CTrackSegmentIndex& index, int32_t interval,
                        int32_t minimumSpacing, int32_t utcOffset, bool labels, platform::Font* font);

// One mark at local time `markTime` on `segment`, whose end points have the
// UTC times `firstTime` and `lastTime`: a black square of one unit each way
// and, with labels, its time ("hh:nn"; "yyyy-mm-dd hh:nn" at local midnight
// and for daily marks) in a box left of it.
void DrawTrackTimeMark(CBmp32& bitmap, const TrackSegment& segment, double firstTime, double lastTime,
                       double markTime, int32_t utcOffset, int32_t interval, bool labels, platform::Font* font);

// The local time of the first mark strictly after UTC time `time`: the next
// whole multiple of `interval` seconds of local time, or for daily marks
// (86400 s) the next local noon.
double NextTrackMarkTime(int32_t interval, double time, int32_t utcOffset);
