// The whole main window at sea, on a fake clock, fed with public receiver
// logs through a pseudo-terminal at the receivers' own pace (one fix a
// second), each log replayed in a loop as a replay tool does: course and
// speed are shown, and the boat turns, only when they are true.
//
// A table over receivers at rest and one underway, each with the GPS filter
// off and on, and with the stored last position at the receiver or 8 km
// away. For each run, per frame (the once-a-second channels after a fix):
// the largest speed the panel shows, whether it ever shows a course in the
// normal style while the log has none, how often the boat turns by more
// than 30 degrees between frames, and underway how far the course shown is
// from the log's. At rest: no course and no speed of 0.2 m/s or more;
// underway: the log's course within 10 degrees. A sibling table drives the
// same logs with the GPS's use of the turn rate off and on and the boat
// looking ahead: no turn rate and a still look-ahead at rest, the log's
// change of course underway.
#include "handheld/wnd/MainWindow.h"
#include "handheld/wnd/NavInfoPanel.h"

#include "QvLibC/Base/QvHighResolutionClock.h"
#include "QvLibC/Nav/QvNavBoat.h"
#include "QvLibC/Nav/QvNavVectors.h"
#include "QvLibC/UI/QvLabel.h"
#include "tests/Nav/support/SimulatorVoyage.h"
#include "tests/handheld/AtSeaFixture.h"
#include "tests/support/FakeTimeSource.h"
#include "tests/support/GeoOffset.h"
#include "tests/support/NMEASentencePositions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numbers>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace main_window_course_and_speed_test {

constexpr double kDegree = std::numbers::pi / 180.0;
constexpr double kKnot = 1852.0 / 3600.0;              // m/s
constexpr int kLeastFixes = 40;                        // fed per run, the log looped as often as needed
constexpr int64_t kLineMs = 20;                        // between the sentences of one fix
constexpr double kFarMetres = 8000.0;                  // a stored last position this far off
constexpr double kUnderwayKnots = 2.0;                 // the log's speed from which its course counts
constexpr int kFirstFrames = 3;                        // underway: the frames before the course may show

// The UTC time of day (seconds) a sentence carries: RMC and GGA in their
// first field, GLL in its fifth.
std::optional<double> SentenceTimeOfDay(const std::vector<std::string>& fields)
{
    const std::string formatter = fields[0].substr(2);
    const std::size_t at = formatter == "GLL" ? 5 : formatter == "RMC" || formatter == "GGA" ? 1 : 0;
    if (at == 0 || fields.size() <= at || fields[at].size() < 6) return std::nullopt;
    const std::string& t = fields[at];
    return std::stoi(t.substr(0, 2)) * 3600.0 + std::stoi(t.substr(2, 2)) * 60.0 + std::strtod(t.c_str() + 4, nullptr);
}

// The course (degrees) and speed (knots) an RMC states, when it states both.
struct LogVelocity {
    double knots = 0.0;
    double course = 0.0;
    double time = 0.0;                                 // seconds of the day
};
std::optional<LogVelocity> RMCVelocity(const std::vector<std::string>& fields)
{
    if (fields[0].substr(2) != "RMC" || fields.size() < 9 || fields[7].empty() || fields[8].empty())
        return std::nullopt;
    return LogVelocity{std::strtod(fields[7].c_str(), nullptr), std::strtod(fields[8].c_str(), nullptr),
                       SentenceTimeOfDay(fields).value_or(0.0)};
}

double WrappedDegrees(double degrees) { return std::remainder(degrees, 360.0); }

// What a run showed.
struct Shown {
    int frames = 0;
    double largestSpeed = 0.0;                         // m/s, as the panel shows it
    int coursesShown = 0;                              // frames with a course shown in the normal style
    int turns = 0;                                     // the boat turning more than 30 degrees between frames
    double largestCourseError = 0.0;                   // degrees, underway; 180 for no course shown
    int underwayFrames = 0;
    // The turn the boat takes from the GPS, and where it predicts itself
    // kLookAheadS seconds on.
    int turnRateFrames = 0;                            // frames with a turn rate
    double largestTurnRate = 0.0;                      // deg/s, its magnitude
    double largestLookAheadShift = 0.0;                // metres from the boat
    double largestLookAheadSwing = 0.0;                // degrees the predicted course moves between frames
    int underwayTurnRateFrames = 0;                    // underway frames with a turn rate
    double largestTurnRateError = 0.0;                 // deg/s from the log's own course change, underway
};

constexpr float kLookAheadS = 30.0F;
constexpr double kEarthRadius = 6371000.0;             // metres, for distances of a few hundred metres

double MetresBetween(const CGeoPos& a, const CGeoPos& b)
{
    return kEarthRadius * std::hypot(b.latitude - a.latitude, (b.longitude - a.longitude) * std::cos(a.latitude));
}

// The counter's rate of a started clock, the fake clock's, for as long as
// it lives (the test process never starts the clock): the GPS measures the
// time between its sentences in the clock's seconds.
class StartedCounter {
public:
    StartedCounter()
        : m_savedFrequency(std::exchange(CHighResolutionClock::Frequency, FakeTimeSource::kFrequency)),
          m_savedSecondsPerTick(std::exchange(CHighResolutionClock::SecondsPerTick, 1.0 / FakeTimeSource::kFrequency))
    {
    }
    ~StartedCounter()
    {
        CHighResolutionClock::Frequency = m_savedFrequency;
        CHighResolutionClock::SecondsPerTick = m_savedSecondsPerTick;
    }
    StartedCounter(const StartedCounter&) = delete;
    StartedCounter& operator=(const StartedCounter&) = delete;

private:
    const int64_t m_savedFrequency;
    const double m_savedSecondsPerTick;
};

class CMainWindowCourseAndSpeedTest : public AtSeaFixture {
protected:
    ~CMainWindowCourseAndSpeedTest() override
    {
        if (m_window != nullptr && m_window->Boat().GPS() != nullptr) m_window->Boat().GPS()->OnPacket = {};
        m_window.reset();                              // before the clock goes
    }

    // The scheduler's device and view channels, as once a second.
    // The main window with the GPS filter and the stored last course and
    // position given, its GPS started on COM1; the channels run when the
    // replay says, as once a second.
    CMainWindow& ShowWithGPS(bool filter, float storedCourse, const CGeoPos& stored)
    {
        CMainWindow& window = Show(1, false, false, [&](CSettings& settings) {
            settings.SetGPSFilter(filter);
            settings.SetLastPosition(storedCourse, stored, true);
            settings.SaveLastPosition();
        });
        window.Scheduler().Timer().Enabled = false;
        window.Scheduler().Timer().UpdateTimer();
        StartGPS();
        return window;
    }

    CNavSchedulerChannel Tick()
    {
        CNavSchedulerChannel tick = OneSecondTick();
        m_window->OnTickDevices(&tick);
        m_window->OnTickView(&tick);
        return tick;
    }

    // The boat's turn rate after a frame, and its look-ahead kLookAheadS
    // seconds on (the program itself looks 0 seconds ahead); underway, the
    // turn rate against the log's own change of course since its last fix.
    void TakeTurn(Shown& shown, const CNavSchedulerChannel& tick, const std::optional<LogVelocity>& logVelocity)
    {
        CNavBoat& boat = m_window->Boat();
        const double turnRate = boat.TurnValue() / kDegree;
        if (boat.TurnValueValid()) {
            ++shown.turnRateFrames;
            shown.largestTurnRate = std::max(shown.largestTurnRate, std::fabs(turnRate));
        }
        boat.UpdateLookAhead(tick, kLookAheadS);
        const CNavBoat::LookAhead& ahead = boat.GetLookAhead();
        if (ahead.valid) {
            shown.largestLookAheadShift = std::max(shown.largestLookAheadShift, MetresBetween(boat.Position(), ahead.position));
            const double course = ahead.course / kDegree;
            if (m_lookAheadCourse.has_value())
                shown.largestLookAheadSwing =
                    std::max(shown.largestLookAheadSwing, std::fabs(WrappedDegrees(course - *m_lookAheadCourse)));
            m_lookAheadCourse = course;
        }
        const std::optional<LogVelocity>& last = m_lastRMC;
        const std::optional<LogVelocity>& before = m_RMCBefore;
        if (shown.frames <= kFirstFrames || !logVelocity.has_value() || !last.has_value() || !before.has_value() ||
            last->knots < kUnderwayKnots || before->knots < kUnderwayKnots)
            return;
        if (!boat.TurnValueValid()) return;
        ++shown.underwayTurnRateFrames;
        // Over the log's own time between them; a repeated RMC keeps its course.
        const double logSeconds = last->time - before->time;
        const double logRate = logSeconds > 0.0 ? WrappedDegrees(last->course - before->course) / logSeconds : 0.0;
        shown.largestTurnRateError = std::max(shown.largestTurnRateError, std::fabs(turnRate - logRate));
    }

    // The frame after a fix: what the panel and the boat show.
    void TakeFrame(Shown& shown, const std::optional<LogVelocity>& logVelocity, double& lastHeading)
    {
        const CNavSchedulerChannel tick = Tick();
        const CNavInfoPanel& panel = m_window->InfoPanel();
        const std::string speedText = panel.SpeedValue()->Text.Text();
        const std::string courseText = panel.CourseValue()->Text.Text();
        const bool normalStyle = panel.CourseValue()->TextColour == kInfoPanelFixColour;
        const bool courseShown = normalStyle && courseText != "---";
        ++shown.frames;
        if (normalStyle && speedText != "---") {
            std::string decimal = speedText;
            std::replace(decimal.begin(), decimal.end(), ',', '.');
            shown.largestSpeed = std::max(shown.largestSpeed, std::strtod(decimal.c_str(), nullptr));
        }
        if (courseShown) ++shown.coursesShown;
        const double heading = m_window->Boat().Vectors().Heading() / kDegree;
        if (shown.frames > 1 && std::fabs(WrappedDegrees(heading - lastHeading)) > 30.0) ++shown.turns;
        lastHeading = heading;
        TakeTurn(shown, tick, logVelocity);
        if (shown.frames > kFirstFrames && logVelocity.has_value() && logVelocity->knots >= kUnderwayKnots) {
            ++shown.underwayFrames;
            const double error =
                courseShown ? std::fabs(WrappedDegrees(std::strtod(courseText.c_str(), nullptr) - logVelocity->course))
                            : 180.0;
            shown.largestCourseError = std::max(shown.largestCourseError, error);
        }
    }

    // The log's GPS sentences, looped until kLeastFixes fixes went, each fix
    // on the fake clock a second after the one before (the log's own step
    // when it is shorter), its sentences kLineMs apart; a frame after each.
    Shown Replay(const ReceiverLog& log)
    {
        Shown shown;
        std::optional<double> fixTime;
        std::optional<LogVelocity> logVelocity;
        double lastHeading = 0.0;
        int64_t sinceFix = 0;
        while (shown.frames < kLeastFixes) {
            for (const std::string& sentence : log.sentences) {
                const std::vector<std::string> fields = NMEASentenceFields(sentence.substr(0, sentence.find('*') + 3));
                const std::optional<double> time = SentenceTimeOfDay(fields);
                if (time.has_value() && time != fixTime) {
                    if (fixTime.has_value()) TakeFrame(shown, logVelocity, lastHeading);
                    const double step = fixTime.has_value() ? *time - *fixTime : 1.0;
                    const auto stepMs = static_cast<int64_t>(std::lround((step > 0.0 && step <= 1.0 ? step : 1.0) * 1000));
                    m_time.Advance(std::max<int64_t>(stepMs - sinceFix, 1));
                    sinceFix = 0;
                    fixTime = time;
                    logVelocity.reset();
                }
                if (const std::optional<LogVelocity> v = RMCVelocity(fields)) {
                    logVelocity = v;
                    m_RMCBefore = std::exchange(m_lastRMC, v);
                }
                Send(sentence);
                if (HasFatalFailure()) return shown;
                m_time.Advance(kLineMs);
                sinceFix += kLineMs;
            }
        }
        TakeFrame(shown, logVelocity, lastHeading);
        return shown;
    }

    FakeTimeSource m_time{FakeTimeSource::UtcMs(2026, 6, 12, 9, 0, 0, 0)};
    StartedCounter m_counter;
    std::optional<double> m_lookAheadCourse;           // degrees, the frame before's
    std::optional<LogVelocity> m_lastRMC;              // the log's last two RMCs sent
    std::optional<LogVelocity> m_RMCBefore;

};

TEST_F(CMainWindowCourseAndSpeedTest, CourseAndSpeedAreShownOnlyWhenTheyAreTrue)
{
    struct Log {
        const char* name;
        bool underway;
        bool statesCourse;                             // in its RMC or VTG
        double largestKnots;                           // its RMC's fastest speed
    };
    const Log logs[] = {
        {"receivers/ublox-zed-f9p-nmea.log", false, false, 0.10},   // at rest
        {"receivers/gr8013-w.log", false, false, 0.031},            // at rest
        {"receivers/sirfstarv-nmea.log", false, true, 0.11},        // at rest, GP and GL positions 20 ms apart
        {"receivers/bundg_zeus_9.log", true, true, 6.7},            // a sailing yacht
    };
    for (const Log& entry : logs) {
        const ReceiverLog log = ReadReceiverLog(entry.name);
        ASSERT_FALSE(log.positions.empty()) << entry.name;
        for (const bool filter : {false, true}) {
            for (const bool far : {false, true}) {
                SCOPED_TRACE(std::string(entry.name) + (filter ? ", filter on" : ", filter off") +
                             (far ? ", stored position 8 km off" : ", stored position at the receiver"));
                const CGeoPos stored = GeoOffset(log.positions.front(), far ? kFarMetres : 0.0, far ? kFarMetres / 2 : 0.0);
                CMainWindow& window = ShowWithGPS(filter, static_cast<float>(180.0 * kDegree), stored);
                const Shown shown = Replay(log);
                window.StopCommunication(false);
                m_window.reset();
                // The figures of the run, for the record.
                std::printf("| %-34s | filter %-3s | %-4s | largest SOG %7.2f m/s | COG shown %3d of %3d frames%s | "
                            "turns > 30 deg %3d | largest course error %5.1f deg |\n",
                            entry.name, filter ? "on" : "off", far ? "far" : "near", shown.largestSpeed,
                            shown.coursesShown, shown.frames, entry.statesCourse ? "" : " (the log has none)",
                            shown.turns, entry.underway ? shown.largestCourseError : 0.0);
                if (HasFatalFailure()) return;
                EXPECT_GE(shown.frames, kLeastFixes);
                if (entry.underway) {
                    EXPECT_GT(shown.underwayFrames, kLeastFixes / 2);
                    EXPECT_LE(shown.largestCourseError, 10.0) << "the log's course";
                    EXPECT_LE(shown.largestSpeed, entry.largestKnots * kKnot + 0.05) << "the log's speeds";
                } else {
                    EXPECT_EQ(shown.coursesShown, 0) << "no course at rest";
                    EXPECT_LT(shown.largestSpeed, 0.2) << "no speed at rest";
                    EXPECT_EQ(shown.turns, 0) << "the boat does not turn";
                }
            }
        }
    }
}

// The same logs with the GPS using its turn rate (turn-rate smoothing and
// turn compensation) off and on, the boat looking kLookAheadS seconds
// ahead: at rest no turn rate and a look-ahead that neither moves nor
// swings; underway a turn rate that follows the log's change of course.
TEST_F(CMainWindowCourseAndSpeedTest, TurnRateAndLookAheadOnlyWhenTheBoatMoves)
{
    struct Log {
        const char* name;
        bool underway;
    };
    const Log logs[] = {
        {"receivers/ublox-zed-f9p-nmea.log", false},
        {"receivers/gr8013-w.log", false},
        {"receivers/sirfstarv-nmea.log", false},
        {"receivers/bundg_zeus_9.log", true},
    };
    for (const Log& entry : logs) {
        const ReceiverLog log = ReadReceiverLog(entry.name);
        ASSERT_FALSE(log.positions.empty()) << entry.name;
        for (const bool filter : {false, true}) {
            for (const bool turnUse : {false, true}) {
                SCOPED_TRACE(std::string(entry.name) + (filter ? ", filter on" : ", filter off") +
                             (turnUse ? ", turn rate used" : ", turn rate not used"));
                CMainWindow& window = ShowWithGPS(filter, 0.0F, log.positions.front());
                if (HasFatalFailure()) return;
                CNavMsgGPS& gps = *window.Boat().GPS();
                gps.TurnRateSmoothing = turnUse;
                gps.TurnCompensation = turnUse;
                m_lookAheadCourse.reset();
                m_lastRMC.reset();
                m_RMCBefore.reset();
                const Shown shown = Replay(log);
                window.StopCommunication(false);
                m_window.reset();
                std::printf("| %-34s | filter %-3s | turn use %-3s | turn rate in %3d of %3d frames, largest %7.2f deg/s | "
                            "look-ahead %2.0f s: largest shift %8.2f m, swing %6.1f deg | underway rate error %5.2f deg/s |\n",
                            entry.name, filter ? "on" : "off", turnUse ? "on" : "off", shown.turnRateFrames, shown.frames,
                            shown.largestTurnRate, static_cast<double>(kLookAheadS), shown.largestLookAheadShift,
                            shown.largestLookAheadSwing, shown.largestTurnRateError);
                if (HasFatalFailure()) return;
                EXPECT_GE(shown.frames, kLeastFixes);
                if (entry.underway) {
                    EXPECT_GT(shown.underwayTurnRateFrames, kLeastFixes / 2) << "a turn rate while moving";
                    if (!turnUse) {
                        EXPECT_LE(shown.largestTurnRateError, 1.0) << "the log's change of course";
                    }
                } else {
                    EXPECT_EQ(shown.turnRateFrames, 0) << "no turn rate at rest";
                    EXPECT_LT(shown.largestLookAheadShift, 0.01) << "the look-ahead stays at the boat";
                    EXPECT_EQ(shown.largestLookAheadSwing, 0.0) << "the predicted course holds";
                }
            }
        }
    }
}

} // namespace main_window_course_and_speed_test
