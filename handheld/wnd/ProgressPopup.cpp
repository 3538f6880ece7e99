/*
 * Shows a caption above a thin bar that counts from 0 to 100 unless the owner sets another
 * maximum, in a strip placed afresh at each relayout.
 */
#include "handheld/wnd/ProgressPopup.h"

#include "QvLibC/Base/QvScreenMetrics.h"
#include "QvLibC/UI/QvLabel.h"
#include "QvLibC/UI/QvProgressBar.h"
#include "QvLibC/UI/QvScreenScale.h"

CProgressPopup::CProgressPopup(CWindow* owner) : CWindow(CStr(), owner)
{
    m_progressBar = new CProgressBar(this);
    m_progressBar->Minimum = 0;
    m_progressBar->Maximum = 100;
    m_progressBar->Position = 0;
    m_progressBar->BackgroundColour = 0xEBEBEB;
    m_progressBar->BarColour = 0xC56A31;
}

void CProgressPopup::Relayout(int32_t orientation)
{
    CWindow::Relayout(orientation);
    const int32_t screenWidth = GlobalScreenMetrics->ScreenWidth;
    const int32_t screenHeight = GlobalScreenMetrics->ScreenHeight;
    // Unscaled on a 240 by 320 screen, this gives a strip 220 wide at (10, 140), with the bar 210
    // wide inside it.
    SetBounds(ScaleX(10), screenHeight / 2 - ScaleY(20), screenWidth - ScaleX(20), ScaleY(36));
    m_progressBar->SetBounds(ScaleX(5), ScaleY(24), Width() - ScaleX(10), ScaleY(6));
    TitleLabel()->TextMargin = ScaleX(5);
    TitleLabel()->Invalidate();
    Invalidate();
}
