// QvTrackSegmentIndex.h: the drawn state of one track: the up to 200
// segments the track layer drew at the last paint, newest first (position 0
// holds the segment nearest the track's end), and the track they belong to.
//
// The track layer (DrawTrack) empties and refills the index on every paint
// and then reads it for the time marks and the replay marker; between paints
// it says what is on the screen, so the track hit test and the replay search
// work on it instead of on the track's points. The index never owns its
// track: the track list owns its tracks, the own ship the recording one.
//
// Segments are appended in drawing order, which runs from the track's end
// toward its start, so their point indices fall with the position and the
// segments' times do not overlap.
#pragma once

#include "QvLibC/Nav/QvTrackSegment.h"

#include <array>
#include <cstddef>
#include <cstdint>

class CNavTrack;

class CTrackSegmentIndex {
public:
    static constexpr int32_t kCapacity = 200;

    CTrackSegmentIndex() = default;
    explicit CTrackSegmentIndex(const CNavTrack* track) : m_track(track) {}

    const CNavTrack* Track() const { return m_track; }
    int32_t Count() const { return m_count; }
    bool Full() const { return m_count == kCapacity; }
    // Position 0 .. Count() - 1.
    const TrackSegment& Segment(int32_t position) const { return m_segments[static_cast<size_t>(position)]; }

    // Points the index at another track (or none) and empties it.
    void SetTrack(const CNavTrack* track);
    void Clear() { m_count = 0; }
    // Appends at position Count(); returns the new count. Ignored (returning
    // kCapacity) when the index is full.
    int32_t Append(const TrackSegment& segment);

    // The position of the drawn segment whose time span holds `time` (a
    // DateTime, UTC), by binary search over the segments' end times; -1 when
    // the time lies after the last drawn point, before the first drawn point,
    // or in a stretch between two drawn segments that was culled or merged
    // away. Also -1 when the index is empty, has no track, or describes more
    // points than the track now holds (a paint has not yet caught up with a
    // track that was cut).
    int32_t FindSegmentByTime(double time) const;

private:
    bool DescribesTrack() const;
    double FirstTime(int32_t position) const;
    double LastTime(int32_t position) const;
    bool Holds(int32_t position, double time) const;

    std::array<TrackSegment, kCapacity> m_segments{};
    int32_t m_count = 0;
    const CNavTrack* m_track = nullptr;
};
