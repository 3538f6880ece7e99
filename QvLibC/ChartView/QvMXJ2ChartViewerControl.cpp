/*
 * Hands the control's pen, wheel, tap-and-hold, paint and bounds calls to the engine in m_viewer,
 * and turns the engine's callbacks into repaints. Init has to run before those calls, since they
 * use m_viewer without a null check. Pen calls reach the engine first and CControl second, so an
 * error thrown by ThrowIfError skips the base handling. The callbacks are static and get the
 * control back through their context pointer.
 */
#include "QvLibC/ChartView/QvMXJ2ChartViewerControl.h"

#include "QvLibC/Base/QvException.h"
#include "QvLibC/MXJ2/QvTileManager.h"
#include "platform/MessageQueue.h"
#include "platform/WindowSystem.h"

#include <cmath>

CMXJ2ChartViewerControl::CMXJ2ChartViewerControl(CControl* parent) : CControl(parent) {}

CMXJ2ChartViewerControl::~CMXJ2ChartViewerControl() = default;

void CMXJ2ChartViewerControl::CreateViewer(uint16_t viewerBit)
{
    m_viewer = std::make_unique<CMXJ2ChartViewer>(this, viewerBit);
}

void CMXJ2ChartViewerControl::Init(CTileManager* tiles)
{
    // Goes through the virtual CreateViewer, so a derived control's engine is the one wired up
    // below; a call from the constructor would not reach the override.
    CreateViewer(1);
    m_viewer->TileManager = tiles;
    m_viewer->OnChange = {&CMXJ2ChartViewerControl::OnViewerChanged, this};
    m_viewer->OnScroll = {&CMXJ2ChartViewerControl::OnViewerScrolled, this};
}

void CMXJ2ChartViewerControl::ThrowIfError(int32_t error, int32_t line) const
{
    if (error != 0) throw CException(MakeErrorText(error, CStr(), "QvMXJ2ChartViewerControl", line));
}

void CMXJ2ChartViewerControl::PenDown(int32_t x, int32_t y)
{
    int32_t error = 0;
    m_viewer->PenDown(0, 0, x, y, error);
    ThrowIfError(error, 41);
    CControl::PenDown(x, y);
}

void CMXJ2ChartViewerControl::PenMove(int32_t x, int32_t y)
{
    int32_t error = 0;
    m_viewer->PenMove(Pressed ? 8u : 0u, x, y, error);
    ThrowIfError(error, 51);
    CControl::PenMove(x, y);
}

void CMXJ2ChartViewerControl::PenUp(int32_t x, int32_t y)
{
    int32_t error = 0;
    m_viewer->PenUp(0, 0, x, y, error);
    ThrowIfError(error, 60);
    CControl::PenUp(x, y);
}

void CMXJ2ChartViewerControl::Paint(CBmp32* target)
{
    // The rasteriser ignores the device context's origin: place the view at
    // the control's position in the window.
    const platform::PixelPoint origin = GetOrigin();
    m_viewer->DrawAt(*target, origin.x, origin.y);
    if (OnPaint) OnPaint(GetOwnerForm(), this, target);
}

void CMXJ2ChartViewerControl::TapAndHold(int32_t x, int32_t y)
{
    m_viewer->SetCursorPos(x, y);
    if (OnTapAndHold) OnTapAndHold(GetOwnerForm(), this, x, y);
}

void CMXJ2ChartViewerControl::MouseWheel(int32_t x, int32_t y, int32_t delta)
{
    // Dividing as doubles keeps partial notches: half a notch gives a factor of about 1.19, two
    // notches 2 and minus two 0.5, so equal turns back and forth cancel out.
    const double notches = double(delta) / double(platform::kWheelDelta);
    if (notches != 0.0) m_viewer->Zoom(std::pow(kWheelZoomPerNotch, notches), CPoint2D{double(x), double(y)});
}

void CMXJ2ChartViewerControl::SetBounds(int32_t left, int32_t top, int32_t width, int32_t height)
{
    if (left != Left() || top != Top() || width != Width() || height != Height()) {
        // Called on both sides of StoreBounds so that the old and the new rectangle are both
        // repainted.
        Invalidate();
        StoreBounds(left, top, width, height);
        Invalidate();
    }
    m_viewer->SetBounds(left, top, width, height);
}

void CMXJ2ChartViewerControl::SetParent(CControl*)
{
    m_viewer->RequesterWindow = GetWindowHandle();
}

void CMXJ2ChartViewerControl::OnViewerChanged(void* context, void*)
{
    static_cast<CMXJ2ChartViewerControl*>(context)->Invalidate();
}

void CMXJ2ChartViewerControl::OnViewerScrolled(void* context, void*)
{
    auto* control = static_cast<CMXJ2ChartViewerControl*>(context);
    // Marks the control dirty before the paint message is sent; without a window this is all that
    // happens.
    control->Invalidate();
    // Panning follows the pen: paint now, not when the queue gets there.
    const platform::WindowHandle window = control->GetWindowHandle();
    if (window != platform::WindowHandle::None) platform::SendMessage(window, platform::kMessagePaint, 0, 0);
}
