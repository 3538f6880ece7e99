/*
 * Connects the navigation chart view to the viewer control's creation, painting and tap handling.
 * CreateViewer must run before Paint or TapAndHold, because both use m_navView without a null
 * test.
 */
#include "QvLibC/ChartView/QvNavChartViewerControl.h"

#include "QvLibC/Graphics/QvBlendMode.h"

#include <memory>

CNavChartViewerControl::CNavChartViewerControl(CControl* parent) : CMXJ2ChartViewerControl(parent) {}

CNavChartViewerControl::~CNavChartViewerControl() = default;

void CNavChartViewerControl::CreateViewer(uint16_t viewerBit)
{
    if (m_navView) return;
    auto view = std::make_unique<CNavChartView>(this, viewerBit);
    m_navView = view.get();
    // Ownership moves to the base class's m_viewer; the raw pointer taken just before stays valid
    // because the view object itself does not move.
    m_viewer = std::move(view);
}

void CNavChartViewerControl::Paint(CBmp32* target)
{
    const platform::PixelPoint origin = GetOrigin();
    const bool fillsTarget = origin.x == 0 && origin.y == 0 && target->Width() == m_navView->ViewWidth() &&
                             target->Height() == m_navView->ViewHeight();
    if (fillsTarget) {
        m_navView->Draw(*target);
    } else {
        // The intermediate bitmap is resized only when the view's size has changed, not on every
        // paint.
        if (m_placed.Width() != m_navView->ViewWidth() || m_placed.Height() != m_navView->ViewHeight()) {
            m_placed.SetSize(m_navView->ViewWidth(), m_navView->ViewHeight());
        }
        m_navView->Draw(m_placed);
        const CRectD whole = m_placed.GetPixelRect();
        // Same size as the source, only shifted by the origin, so the copy does not scale.
        const CRectD placed = {whole.left + origin.x, whole.top + origin.y, whole.right + origin.x,
                               whole.bottom + origin.y};
        m_placed.Draw(*target, placed, whole, bmBlendNone, 0);
    }
    if (OnPaint) OnPaint(GetOwnerForm(), this, target);
}

void CNavChartViewerControl::TapAndHold(int32_t x, int32_t y)
{
    m_navView->HitTest(x, y);
    CMXJ2ChartViewerControl::TapAndHold(x, y);
}
