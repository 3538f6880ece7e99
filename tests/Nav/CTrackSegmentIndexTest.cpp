// The segment index's time search over hand-made segments: a track of ten
// points a minute apart, drawn as four segments with a stretch culled between
// points 4 and 5 and nothing drawn before point 1.
#include "QvLibC/Nav/QvTrackList.h"
#include "QvLibC/Nav/QvTrackSegmentIndex.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

constexpr double kSegmentIndexT0 = 46000.25;   // a DateTime, UTC
constexpr double kMinute = 1.0 / 1440.0;

double PointTime(double index)
{
    return kSegmentIndexT0 + index * kMinute;
}

std::unique_ptr<CNavTrack> MinuteTrack(int32_t points)
{
    auto track = std::make_unique<CNavTrack>(CNavTrack::WriteFile::No);
    for (int32_t i = 0; i < points; ++i) track->AppendPoint(CTrackPoint{PointTime(i), i * 100, 0, static_cast<uint32_t>(i) * 1000});
    return track;
}

TrackSegment Joining(int32_t first, int32_t last)
{
    TrackSegment segment;
    segment.first = first;
    segment.last = last;
    return segment;
}

// Newest first: {8, 9}, {5, 8}, {3, 4}, {1, 3}.
void FillWithGaps(CTrackSegmentIndex& index)
{
    for (const TrackSegment& segment : {Joining(8, 9), Joining(5, 8), Joining(3, 4), Joining(1, 3)})
        index.Append(segment);
}

int32_t FindLinear(const CTrackSegmentIndex& index, const CNavTrack& track, double time)
{
    for (int32_t k = 0; k < index.Count(); ++k)
        if (track.Point(index.Segment(k).first).time <= time && time <= track.Point(index.Segment(k).last).time)
            return k;
    return -1;
}

struct FindRow {
    const char* name;
    double point;       // time as a fractional point index
    int32_t expected;
};

constexpr FindRow kFindRows[] = {
    {"after_the_last_point", 9.01, -1},
    {"at_the_last_point", 9.0, 0},
    {"inside_the_newest", 8.5, 0},
    {"on_a_shared_end_takes_the_newer", 8.0, 0},
    {"inside_the_second", 6.0, 1},
    {"culled_stretch_between_segments", 4.5, -1},
    {"end_of_a_segment_before_a_gap", 4.0, 2},
    {"inside_the_oldest", 2.0, 3},
    {"at_the_first_drawn_point", 1.0, 3},
    {"before_the_first_drawn_point", 0.5, -1},
    {"before_the_track", -3.0, -1},
};

TEST(CTrackSegmentIndex, FindsTheSegmentHoldingATime)
{
    const auto track = MinuteTrack(10);
    CTrackSegmentIndex index(track.get());
    FillWithGaps(index);
    for (const FindRow& row : kFindRows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(index.FindSegmentByTime(PointTime(row.point)), row.expected);
    }
}

TEST(CTrackSegmentIndex, BinarySearchAgreesWithALinearSearch)
{
    // Drawn tracks of 1 to 40 segments of unequal length, every third one
    // followed by a gap; times swept in tenths of a minute.
    for (int32_t segments = 1; segments <= 40; ++segments) {
        SCOPED_TRACE(segments);
        const auto track = MinuteTrack(200);
        CTrackSegmentIndex index(track.get());
        int32_t last = 199;
        for (int32_t k = 0; k < segments; ++k) {
            const int32_t first = last - 1 - (k % 4);
            index.Append(Joining(first, last));
            last = k % 3 == 2 ? first - 2 : first;
        }
        for (double point = -1.0; point <= 200.0; point += 0.1) {
            const double time = PointTime(point);
            const int32_t found = index.FindSegmentByTime(time);
            const int32_t linear = FindLinear(index, *track, time);
            // On a shared end both neighbours hold the time; either is right.
            if (found != linear) {
                ASSERT_GE(found, 0) << point;
                EXPECT_EQ(found, linear - 1) << point;
                EXPECT_EQ(index.Segment(found).first, index.Segment(linear).last) << point;
            }
        }
    }
}

TEST(CTrackSegmentIndex, SearchesNothingItCannotTrust)
{
    auto track = MinuteTrack(10);
    CTrackSegmentIndex empty(track.get());
    EXPECT_EQ(empty.FindSegmentByTime(PointTime(5)), -1);

    CTrackSegmentIndex withoutTrack;
    withoutTrack.Append(Joining(0, 1));
    EXPECT_EQ(withoutTrack.FindSegmentByTime(PointTime(0.5)), -1);

    // Drawn while the track had ten points; the track was then cut (as a
    // recording is when its file splits) before the next paint.
    CTrackSegmentIndex stale(track.get());
    FillWithGaps(stale);
    auto shorter = MinuteTrack(6);
    stale.SetTrack(shorter.get());
    EXPECT_EQ(stale.Count(), 0);
    FillWithGaps(stale);
    EXPECT_EQ(stale.FindSegmentByTime(PointTime(2)), -1);
}

TEST(CTrackSegmentIndex, HoldsAtMostTwoHundredSegments)
{
    CTrackSegmentIndex index;
    for (int32_t k = 0; k < 250; ++k) index.Append(Joining(1000 - k - 1, 1000 - k));
    EXPECT_EQ(index.Count(), CTrackSegmentIndex::kCapacity);
    EXPECT_TRUE(index.Full());
    EXPECT_EQ(index.Segment(199).last, 801);
    index.Clear();
    EXPECT_EQ(index.Count(), 0);
}

TEST(CTrackList, EntriesKeepTheirIndexAndTrackWhileTheListGrows)
{
    CTrackList list;
    list.Add(MinuteTrack(3));
    CTrackSegmentIndex* first = &list.Entry(0);
    first->Append(Joining(0, 2));
    for (int32_t i = 0; i < 50; ++i) list.Add(MinuteTrack(2));
    EXPECT_EQ(&list.Entry(0), first);
    EXPECT_EQ(list.Entry(0).Count(), 1);
    EXPECT_EQ(list.Entry(0).Track()->Count(), 3);
    EXPECT_EQ(list.Entry(50).Count(), 0);
}

} // namespace
