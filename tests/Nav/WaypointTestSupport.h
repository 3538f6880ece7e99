// WaypointTestSupport.h: a waypoint manager on a running library (geodetic
// database and the "wp" prefix up, fake clock), a colour scheme that tests
// can switch to night mode, and the model's invariants as one check.
#pragma once

#include "QvLibC/Base/QvLanguageText.h"
#include "QvLibC/Geodesy/QvGeodeticDatabase.h"
#include "QvLibC/Graphics/QvRowFunctions.h"
#include "QvLibC/Nav/QvWaypointColourScheme.h"
#include "QvLibC/Nav/QvWaypointManager.h"
#include "QvLibC/Nav/QvWaypointNamePrefix.h"
#include "platform/Guids.h"
#include "tests/support/FakeTimeSource.h"
#include "tests/support/ScopedLibrary.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <random>
#include <string>
#include <vector>

constexpr double kDegree = std::numbers::pi / 180.0;

// Night mode dims by factor / 256 like the toolkit's scheme; records the
// registered colours and callbacks so tests see both ends of each pair.
class FakeColourScheme final : public CWaypointColourScheme {
public:
    bool IsNightMode() const override { return m_night; }
    void DimBitmap(CBmp32& bitmap) const override
    {
        if (!m_night) return;
        for (int32_t y = 0; y < bitmap.Height(); ++y)
            for (int32_t x = 0; x < bitmap.Width(); ++x) bitmap.Row(y)[x] = Dim(bitmap.Row(y)[x]);
    }
    void RegisterColour(uint32_t& colour) override
    {
        m_colours.push_back({&colour, colour});
        if (m_night) colour = Dim(colour);
    }
    void UnregisterColour(uint32_t& colour) override
    {
        for (auto it = m_colours.begin(); it != m_colours.end(); ++it)
            if (it->address == &colour) {
                colour = it->registered;
                m_colours.erase(it);
                return;
            }
    }
    void AddModeCallback(ModeCallback callback) override { m_callbacks.push_back(callback); }
    void RemoveModeCallback(ModeCallback callback) override { std::erase(m_callbacks, callback); }

    void SetNightMode(bool night)
    {
        m_night = night;
        for (const ModeCallback& callback : m_callbacks) callback();
    }
    uint32_t Dim(uint32_t argb) const
    {
        auto channel = [&](int shift) { return ((argb >> shift & 0xFFu) * m_dimFactor / 256u) << shift; };
        return (argb & 0xFF000000u) | channel(16) | channel(8) | channel(0);
    }
    std::size_t RegisteredCount() const { return m_colours.size(); }
    std::size_t CallbackCount() const { return m_callbacks.size(); }

private:
    struct Registered {
        uint32_t* address;
        uint32_t registered;
    };
    bool m_night = false;
    uint32_t m_dimFactor = 128;
    std::vector<Registered> m_colours;
    std::vector<ModeCallback> m_callbacks;
};

inline std::unique_ptr<CBmp32> SolidBitmap(int32_t width, int32_t height, uint32_t argb)
{
    auto bitmap = std::make_unique<CBmp32>(width, height);
    bitmap->Fill(argb);
    return bitmap;
}

// Switches the program language for one scope (all eight made available).
class ScopedLanguage {
public:
    explicit ScopedLanguage(int32_t language) : m_language(CurrentLanguage()), m_available(AvailableLanguages())
    {
        SetAvailableLanguages(0xFF);
        SetLanguage(language);
    }
    ~ScopedLanguage()
    {
        SetAvailableLanguages(0xFF);
        SetLanguage(m_language);
        SetAvailableLanguages(m_available);
    }

private:
    int32_t m_language;
    uint32_t m_available;
};

// New GUIDs from a seeded generator, so that list orders (and so a seeded
// random run) repeat exactly.
class ScopedSeededGuids {
public:
    explicit ScopedSeededGuids(uint32_t seed) : m_random(seed) { platform::SetRandomSourceForTests(&Fill, this); }
    ~ScopedSeededGuids() { platform::SetRandomSourceForTests(nullptr, nullptr); }
    ScopedSeededGuids(const ScopedSeededGuids&) = delete;
    ScopedSeededGuids& operator=(const ScopedSeededGuids&) = delete;

private:
    static bool Fill(void* context, uint8_t* bytes, std::size_t count)
    {
        auto& random = static_cast<ScopedSeededGuids*>(context)->m_random;
        for (std::size_t i = 0; i < count; ++i) bytes[i] = static_cast<uint8_t>(random());
        return true;
    }
    std::mt19937 m_random;
};

// The manager as the main window makes it: one 1 x 1 image for symbol and
// mark, hot spot (0, 0), "Tahoma".
class WaypointModelTest : public ::testing::Test {
protected:
    WaypointModelTest()
    {
        m_image = SolidBitmap(1, 1, 0xFF000000);
        m_manager = std::make_unique<CWaypointManager>(*m_image, *m_image, 0.0f, 0.0f, CStr("Tahoma"), &m_scheme);
    }
    ~WaypointModelTest() override { m_manager.reset(); }

    CWaypointManager& Manager() { return *m_manager; }
    CWaypointDatabase& Database()
    {
        if (m_database == nullptr) m_database = &m_manager->CreateDatabase();
        return *m_database;
    }
    CWaypoint& NewWaypoint(double latDeg = 52.0, double lonDeg = 4.0)
    {
        int32_t error = -1;
        CWaypoint* waypoint = Database().CreateWaypoint({latDeg * kDegree, lonDeg * kDegree, 0.0}, error);
        EXPECT_EQ(error, 0);
        return *waypoint;
    }
    CRoute& NewRoute()
    {
        int32_t error = -1;
        CRoute* route = Database().CreateRoute(error);
        EXPECT_EQ(error, 0);
        return *route;
    }
    void Advance(int64_t ms) { m_time.Advance(ms); }

    ScopedSeededGuids m_guids{20240517};
    FakeTimeSource m_time{FakeTimeSource::UtcMs(2024, 5, 17, 10, 30, 0, 0)};
    ScopedLibrary m_library{{{StartupSlot::InitPixelTables, {&InitPixelTables}},
                             {StartupSlot::CreateGeodeticDatabase, {&CreateGeodeticDatabase}},
                             {StartupSlot::InitWaypointNamePrefix, {&InitWaypointNamePrefix, &ReleaseWaypointNamePrefix}}}};
    FakeColourScheme m_scheme;
    std::unique_ptr<CBmp32> m_image;
    std::unique_ptr<CWaypointManager> m_manager;
    CWaypointDatabase* m_database = nullptr;
};

// Every invariant of the model that links objects to each other. Returns the
// first broken one as text ("" when all hold), so a randomized run can name
// the step that broke it.
std::string CheckWaypointModel(CWaypointManager& manager);
