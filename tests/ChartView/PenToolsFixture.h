// PenToolsFixture.h: the navigation chart view in its control, filling a
// headless screen (240 x 320 at 96 dpi or 480 x 640 at 192 dpi), on a view
// calibration built here (Mercator, any scale and rotation), with an own
// ship and a waypoint manager attached; pen input goes in through the
// platform's injection as the stylus would bring it, and the view's owner
// callbacks are recorded.
//
// Pixels: view pixels = screen pixels (the control fills the screen), centres
// at whole numbers, y down.
#pragma once

#include "QvLibC/ChartView/QvNavChartView.h"
#include "QvLibC/ChartView/QvNavChartViewerControl.h"
#include "QvLibC/Geodesy/QvCoordinateSystem.h"
#include "QvLibC/Geodesy/QvGeodeticDatabase.h"
#include "QvLibC/Geodesy/QvMapProjections.h"
#include "QvLibC/MXJ2/QvTileManager.h"
#include "QvLibC/Nav/QvNavBoat.h"
#include "QvLibC/Nav/QvNavTrack.h"
#include "QvLibC/Nav/QvNavVectors.h"
#include "QvLibC/Nav/QvTrackList.h"
#include "QvLibC/Nav/QvTrackPoint.h"
#include "QvLibC/Nav/QvWaypointManager.h"
#include "QvLibC/NavMsg/QvNavMsgDeviceManager.h"
#include "platform/Display.h"
#include "tests/Nav/support/FakeSimulatorPort.h"
#include "tests/NavMsg/support/FakeNavMsgLink.h"
#include "tests/UI/ToolkitFixture.h"
#include "tests/support/MessagePump.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <numbers>
#include <vector>

inline constexpr double kPenDegree = std::numbers::pi / 180.0;

// The two screens of the hit tables: n reference units are n pixels on the
// first and 2n on the second.
inline constexpr ScreenShape kScreen96{240, 320, 96};
inline constexpr ScreenShape kScreen192{480, 640, 192};

// One call of an owner callback.
struct RecordedItem {
    int32_t kind = 0;
    void* item = nullptr;
    uint32_t identifier = 0;
    friend bool operator==(const RecordedItem&, const RecordedItem&) = default;
};

inline void PrintTo(const RecordedItem& r, std::ostream* os)
{
    *os << "{kind " << r.kind << ", item " << r.item << ", id " << r.identifier << "}";
}

// A timed track of two points, `seconds` apart from `start`, appended to
// the list with the one segment the track layer would have drawn from
// (x1, y1) to (x2, y2) (view pixels); the track.
inline CNavTrack* AddDrawnTwoPointTrack(CTrackList& tracks, DateTime start, double seconds, float x1, float y1,
                                        float x2, float y2)
{
    auto track = std::make_unique<CNavTrack>(CNavTrack::WriteFile::No);
    track->SetTimed(true);
    CTrackPoint first, second;
    first.time = start;
    second.time = start + seconds / 86400.0;
    track->AppendPoint(first);
    track->AppendPoint(second);
    CNavTrack* added = track.get();
    tracks.Add(std::move(track));
    tracks.Entry(tracks.Count() - 1).Append({x1, y1, x2, y2, 0, 1});
    return added;
}

class PenToolsView {
public:
    // Centre of every test view: off the Dutch coast.
    static constexpr CGeoPos kCentre{52.5 * kPenDegree, 4.3 * kPenDegree};

    explicit PenToolsView(ScreenShape shape)
        : m_shape(shape),
          m_toolkit(shape, {{StartupSlot::CreateGeodeticDatabase, {&CreateGeodeticDatabase}}})
    {
        m_form = std::make_unique<CWindow>("chart", nullptr);
        m_control = new CNavChartViewerControl(m_form.get());
        m_control->Init(&m_tiles);
        m_control->SetParent(m_form.get());
        m_control->SetBounds(0, 0, shape.width, shape.height);
        m_form->SetVisible(true);
        PumpQueuedMessages();
        m_image = std::make_unique<CBmp32>(1, 1);
        m_manager = std::make_unique<CWaypointManager>(*m_image, *m_image, 0.0f, 0.0f, CStr("Tahoma"), nullptr);
        m_boat = std::make_unique<CNavBoat>(m_manager.get(), &m_devices, CNavBoat::Callbacks{});
        View().Attach(m_manager.get(), nullptr, m_boat.get());
        View().ItemEventCallback = {&Record, &events};
        View().ItemTappedCallback = {&Record, &tapped};
        Calibrate(10.0, 0.0);
    }
    ~PenToolsView()
    {
        View().Detach();
        m_form.reset();
        PumpQueuedMessages();
    }
    PenToolsView(const PenToolsView&) = delete;
    PenToolsView& operator=(const PenToolsView&) = delete;

    CNavChartView& View() const { return *m_control->NavView(); }
    CNavChartViewerControl& Control() const { return *m_control; }
    CNavBoat& Boat() const { return *m_boat; }
    CWaypointManager& Manager() const { return *m_manager; }
    int32_t Width() const { return m_shape.width; }
    int32_t Height() const { return m_shape.height; }

    // A Mercator view whose centre pixel shows kCentre at `metresPerPixel`
    // grid metres a pixel, its x axis turned `rotation` radians
    // counter-clockwise from grid east (the north angle is then -rotation).
    void Calibrate(double metresPerPixel, double rotation)
    {
        CCoordinateSystem mercator;
        MakeMercatorCoordinateSystem(mercator, 0.0, WGS84Datum);
        CPoint2D centre;
        GeoToProjected(centre, kCentre, mercator);
        const double cx = (Width() - 1) / 2.0, cy = (Height() - 1) / 2.0;
        auto grid = [&](double px, double py) {
            const double dx = px - cx, dy = py - cy;
            const double c = std::cos(rotation), s = std::sin(rotation);
            return CPoint2D{centre.x + metresPerPixel * (dx * c + dy * s),
                            centre.y + metresPerPixel * (dx * s - dy * c)};
        };
        const double w = Width(), h = Height();
        CGeodeticCalibration calibration;
        View().CreateCalibration(calibration, mercator, grid(-0.5, -0.5), grid(w - 0.5, -0.5),
                                 grid(w - 0.5, h - 0.5));
        View().SetCalibration(&calibration);
    }

    CGeoPos GeoAt(double x, double y) const
    {
        CGeoPos position;
        View().ViewCalibration()->PixelToGeo(position, {x, y});
        return position;
    }
    CPoint2D PixelOf(const CGeoPos& position) const
    {
        CPoint2D pixel;
        View().ViewCalibration()->GeoToPixel(pixel, position);
        return pixel;
    }
    // The own ship with a valid position at the view pixel, its vectors as
    // the running program keeps them (every vector shown, none frozen).
    void PlaceBoat(double x, double y)
    {
        m_boat->SetPosition(GeoAt(x, y));
        CNavVectors& vectors = m_boat->Vectors();
        vectors.SetVectorMask(CNavBoat::kRunningVectorMask);
        vectors.SetCurrentOff(false);
        vectors.SetLeewayOff(false);
    }

    // Paints the control now, as the message loop would once idle: the
    // painters leave what the hit tests search (the own ship's vector
    // handles, the AIS symbols, the drawn waypoints).
    void Paint()
    {
        m_control->Invalidate();
        PumpQueuedMessages();
    }

    // ---- injected pen input (screen = view pixels) ----
    // Down, the moves, up at the last point, 10 ms apart; each gesture starts
    // a second after the last one, so none is a double tap.
    void Stroke(const std::vector<platform::PixelPoint>& points)
    {
        m_time += 1000;
        platform::InjectPen(platform::PenAction::Down, points.front(), m_time);
        for (size_t i = 1; i < points.size(); ++i)
            platform::InjectPen(platform::PenAction::Move, points[i], m_time += 10);
        platform::InjectPen(platform::PenAction::Up, points.back(), m_time += 10);
        PumpQueuedMessages();
    }
    void Tap(int32_t x, int32_t y) { Stroke({{x, y}}); }
    void Drag(int32_t x0, int32_t y0, int32_t x1, int32_t y1) { Stroke({{x0, y0}, {x1, y1}}); }
    // The pen held 600 ms: the control's tap-and-hold (the hit tests run).
    void Hold(int32_t x, int32_t y)
    {
        m_control->TapAndHoldEnabled = true;
        m_time += 1000;
        platform::InjectPen(platform::PenAction::Down, {x, y}, m_time);
        platform::InjectPen(platform::PenAction::Up, {x, y}, m_time += 600);
        PumpQueuedMessages();
        m_control->TapAndHoldEnabled = false;
    }

    std::vector<RecordedItem> events;
    std::vector<RecordedItem> tapped;

private:
    static void Record(void* context, const CNavChartView::ItemEvent* event)
    {
        static_cast<std::vector<RecordedItem>*>(context)->push_back({event->Kind, event->Item, event->Identifier});
    }

    ScreenShape m_shape;
    ScopedToolkit m_toolkit;
    ScopedFakeProtocols m_protocols;
    ScopedFakeSimulatorPorts m_simulator;
    CNavMsgDeviceManager m_devices;
    CTileManager m_tiles;
    std::unique_ptr<CWindow> m_form;
    CNavChartViewerControl* m_control = nullptr;   // a child of the form
    std::unique_ptr<CBmp32> m_image;
    std::unique_ptr<CWaypointManager> m_manager;
    std::unique_ptr<CNavBoat> m_boat;
    uint32_t m_time = 0;
};
