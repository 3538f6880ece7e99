// CDepthProfile: the first sample, merging of samples closer than 2 m, the
// 20 km window, the shallow and deep limits (inclusive: normal), the slope,
// and the ring array underneath.
#include "QvLibC/Nav/QvDepthProfile.h"

#include "QvLibC/Geodesy/QvGreatCircle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// A position `metres` east of 0 N 0 E along the equator.
CGeoPos East(double metres)
{
    return CGeoPos{0.0, metres / kSphereRadiusM};
}

struct Events {
    std::vector<int32_t> states;
    std::vector<std::pair<float, float>> samples;   // depth, distance

    void OnStateChange(int32_t state) { states.push_back(state); }
    void OnSample(float depth, float distance) { samples.emplace_back(depth, distance); }
};

void Listen(CDepthProfile& profile, Events& events)
{
    profile.OnStateChange = CDepthProfile::StateCallback::Bind<&Events::OnStateChange>(events);
    profile.OnSample = CDepthProfile::SampleCallback::Bind<&Events::OnSample>(events);
}

TEST(CDepthProfile, FirstSampleThenSlopeAndStandingStill)
{
    CDepthProfile profile;
    Events events;
    Listen(profile, events);
    profile.AddSample(10.0f, East(0.0));
    ASSERT_EQ(profile.Samples().Count(), 1);
    EXPECT_EQ(profile.Samples()[0].distance, 0.0f);
    EXPECT_FALSE(profile.SlopeValid());
    EXPECT_EQ(profile.Slope(), -9999.0f);
    EXPECT_EQ(events.samples.front(), (std::pair<float, float>{10.0f, 0.0f}));

    profile.AddSample(20.0f, East(100.0));
    EXPECT_TRUE(profile.SlopeValid());
    EXPECT_NEAR(profile.Slope(), std::atan(-10.0 / 100.0), 1e-5);   // deeper ahead: negative
    EXPECT_NEAR(events.samples.back().second, 100.0f, 1e-3f);

    // Standing still: a sample without distance leaves the slope.
    const float slope = profile.Slope();
    profile.AddSample(5.0f, East(100.0));
    EXPECT_EQ(profile.Slope(), slope);
    EXPECT_NEAR(profile.TotalDistance(), 100.0f, 1e-3f);
}

TEST(CDepthProfile, SamplesCloserThanTwoMetresMergeOnceThreeExist)
{
    // A newest sample shorter than 2 m absorbs the next step while it stays
    // under 2 m, but only once the ring holds three samples.
    CDepthProfile short2;
    short2.AddSample(10.0f, East(0.0));
    short2.AddSample(11.0f, East(0.5));
    short2.AddSample(12.0f, East(1.0));
    EXPECT_EQ(short2.Samples().Count(), 3);

    CDepthProfile profile;
    profile.AddSample(10.0f, East(0.0));
    profile.AddSample(11.0f, East(10.0));
    profile.AddSample(12.0f, East(20.0));
    profile.AddSample(13.0f, East(20.5));   // newest was 10 m long: a new sample of 0.5 m
    ASSERT_EQ(profile.Samples().Count(), 4);

    Events events;
    Listen(profile, events);
    profile.AddSample(9.0f, East(21.0));    // 0.5 + 0.5 m: merges, keeps the smaller depth
    profile.AddSample(15.0f, East(21.8));   // 1.0 + 0.8 m: merges, still 9
    ASSERT_EQ(profile.Samples().Count(), 4);
    EXPECT_EQ(profile.Samples().Newest().depth, 9.0f);
    EXPECT_NEAR(profile.Samples().Newest().distance, 1.8f, 1e-3f);
    ASSERT_EQ(events.samples.size(), 2u);
    EXPECT_EQ(events.samples[1].first, 9.0f);   // the depth passed on is the kept one
    EXPECT_NEAR(events.samples[1].second, 1.8f, 1e-3f);
    EXPECT_NEAR(profile.TotalDistance(), 21.8f, 1e-3f);

    profile.AddSample(15.0f, East(22.5));   // 1.8 + 0.7 m: a new sample
    EXPECT_EQ(profile.Samples().Count(), 5);
}

TEST(CDepthProfile, KeepsTheLastTwentyKilometres)
{
    CDepthProfile profile;
    for (int i = 0; i <= 30; ++i) profile.AddSample(static_cast<float>(i), East(1000.0 * i));
    EXPECT_LE(profile.TotalDistance(), 20000.0f);
    EXPECT_GT(profile.TotalDistance(), 19000.0f);
    float sum = 0.0f;
    for (int32_t i = 0; i < profile.Samples().Count(); ++i) sum += profile.Samples()[i].distance;
    EXPECT_NEAR(sum, profile.TotalDistance(), 0.5f);
    EXPECT_EQ(profile.Samples().Newest().depth, 30.0f);
    EXPECT_EQ(profile.Samples()[0].depth, static_cast<float>(30 - profile.Samples().Count() + 1));
}

TEST(CDepthProfile, LimitsAreInclusiveForNormal)
{
    struct Row {
        const char* name;
        float depth;
        int32_t state;
    };
    const Row rows[] = {
        {"below_shallow", 4.99f, CDepthProfile::Shallow}, {"at_shallow", 5.0f, CDepthProfile::Normal},
        {"between", 30.0f, CDepthProfile::Normal},        {"at_deep", 80.0f, CDepthProfile::Normal},
        {"beyond_deep", 80.01f, CDepthProfile::Deep},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CDepthProfile profile;
        Events events;
        Listen(profile, events);
        profile.AddSample(row.depth, East(0.0));
        EXPECT_EQ(profile.GetState(), row.state);
        // Only a change is reported.
        EXPECT_EQ(events.states.size(), row.state == CDepthProfile::Normal ? 0u : 1u);
        profile.SetValid(false);
        EXPECT_EQ(profile.GetState(), CDepthProfile::Normal);
        EXPECT_EQ(events.states.size(), row.state == CDepthProfile::Normal ? 0u : 2u);
    }
}

TEST(CRingArray, GrowsByTheGrowthRuleAndKeepsTheOrderAcrossTheWrap)
{
    CRingArray<CDepthProfile::Sample> ring;
    std::vector<int32_t> capacities;
    for (int i = 0; i < 6; ++i) ring.Add({static_cast<float>(i), 0.0f});
    for (int i = 0; i < 4; ++i) ring.RemoveOldest();   // read index moves into the block
    for (int i = 6; i < 30; ++i) {
        ring.Add({static_cast<float>(i), 0.0f});
        if (capacities.empty() || capacities.back() != ring.Capacity()) capacities.push_back(ring.Capacity());
    }
    EXPECT_EQ(capacities, (std::vector<int32_t>{8, 12, 28}));
    ASSERT_EQ(ring.Count(), 26);
    for (int32_t i = 0; i < ring.Count(); ++i) EXPECT_EQ(ring[i].distance, static_cast<float>(i + 4));
    EXPECT_EQ(ring.MemorySize(false), 28 * 8);
    EXPECT_GT(ring.MemorySize(true), 28 * 8);

    ring.SetCount(2);
    EXPECT_EQ(ring.Newest().distance, 5.0f);
    ring.SetCount(4);   // extended with zero items
    EXPECT_EQ(ring.Newest().distance, 0.0f);
    ring.Add({99.0f, 0.0f});
    EXPECT_EQ(ring[4].distance, 99.0f);
    EXPECT_EQ(ring[0].distance, 4.0f);
}

} // namespace
