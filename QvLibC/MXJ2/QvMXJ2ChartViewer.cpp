// Sections: construction and colours; charts and the update bracket; the
// visible charts, their order and the charts under the cursor; pen input;
// drawing.
#include "QvLibC/MXJ2/QvMXJ2ChartViewer.h"

#include "QvLibC/Geodesy/QvAffine2D.h"
#include "QvLibC/Geodesy/QvCalibrationPixel.h"
#include "QvLibC/Geodesy/QvGreatCircle.h"
#include "QvLibC/Graphics/QvColourScheme.h"
#include "QvLibC/MXJ2/QvMXJ2Chart.h"
#include "QvLibC/MXJ2/QvTileManager.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

// -- construction and colours -----------------------------------------------------

CMXJ2ChartViewer::CMXJ2ChartViewer(void* owner, uint16_t viewerBit) : m_owner(owner), m_viewerBit(viewerBit)
{
    // The scheme gets the addresses of the members, so they must be unregistered before the viewer
    // goes. Without a scheme the colours keep their own values.
    if (ColourScheme) {
        ColourScheme->RegisterColour(&TintColour);
        ColourScheme->RegisterColour(&BackgroundColour);
        ColourScheme->RegisterColour(&HighlightColour);
        ColourScheme->RegisterColour(&BorderColour);
        ColourScheme->AddCallback(CColourScheme::ModeListener::Bind<&CMXJ2ChartViewer::OnColourModeChanged>(*this));
    }
    OnColoursChanged();
}

CMXJ2ChartViewer::~CMXJ2ChartViewer()
{
    if (ColourScheme) {
        // The listener goes first, then the colours in the reverse order of their registration.
        ColourScheme->RemoveCallback(CColourScheme::ModeListener::Bind<&CMXJ2ChartViewer::OnColourModeChanged>(*this));
        ColourScheme->UnregisterColour(&BorderColour);
        ColourScheme->UnregisterColour(&HighlightColour);
        ColourScheme->UnregisterColour(&BackgroundColour);
        ColourScheme->UnregisterColour(&TintColour);
    }
    // Only the tiles go back: no callback reaches an owner that is going away.
    for (auto entry = m_entries.rbegin(); entry != m_entries.rend(); ++entry) ReleaseTiles(**entry);
}

void CMXJ2ChartViewer::OnColourModeChanged(CColourScheme&, int32_t)
{
    OnColoursChanged();
}

void CMXJ2ChartViewer::OnColoursChanged()
{
    // The tint's top byte is its weight: 0 leaves the background as it is, 255 replaces it.
    const float alpha = float((TintColour >> 24) & 0xFF) / 255.0f;
    auto mix = [&](int shift) {
        const float background = float((BackgroundColour >> shift) & 0xFF);
        const float tint = float((TintColour >> shift) & 0xFF);
        // Each channel is mixed, rounded to the nearest whole number and put back in its place.
        // Background 0xFF808080 with tint 0x80FF0000 has alpha 128/255, giving red 192 and green
        // and blue 64, so the result is 0xFFC04040.
        return uint32_t(std::floor(background * (1.0f - alpha) + tint * alpha + 0.5f)) << shift;
    };
    m_mixedBackground = 0xFF000000u | mix(16) | mix(8) | mix(0);
}

// -- charts and the update bracket ---------------------------------------------------

CChartViewEntry* CMXJ2ChartViewer::AddChart(CMXJ2Chart* chart)
{
    // An entry removed inside an open bracket has a null Chart and does not match, so adding its
    // chart again makes a new entry.
    for (auto entry = m_entries.rbegin(); entry != m_entries.rend(); ++entry) {
        if ((*entry)->Chart == chart) return entry->get();
    }
    auto entry = std::make_unique<CChartViewEntry>();
    entry->Chart = chart;
    entry->Viewer = this;
    CChartViewEntry* added = entry.get();
    // The vector holds pointers, so entries keep their addresses when it grows; the visible,
    // cursor and containment lists rely on that.
    m_entries.push_back(std::move(entry));
    if (m_viewCalibration) {
        CMXJ2ChartVisibility visibility;
        // This early test only decides whether the new chart calls for a redraw. A chart outside
        // the view leaves the back buffer valid.
        if (chart->IsVisible(m_viewCentreVector, m_viewRadius, *m_viewCalibration, added->Opacity, visibility)) {
            added->Magnification = visibility.magnification;
            added->Coverage = visibility.coverage;
            added->BorderCutsView = visibility.borderCutsView;
            if (m_updateNesting == 0) {
                m_redrawNeeded = true;
                Call(OnChange);
            }
        }
    }
    UpdateChartList();
    Rebuild();
    UpdateChartsAtCursor();
    return added;
}

void CMXJ2ChartViewer::ReleaseTiles(CChartViewEntry& entry)
{
    CMXJ2Chart* chart = entry.Chart;
    // The viewer's bit in the chart says whether there is anything to give back, so a second call
    // does nothing. The chart is not owned but is read here, so it must be alive whenever this
    // runs, the viewer's destructor included.
    if (!chart || !TileManager || (chart->ViewerBits() & m_viewerBit) == 0) return;
    // A request with no tiles under this viewer's bit gives its tiles back.
    TileManager->RequestTiles(chart, chart->Info().FileName(), nullptr, 0, m_viewerBit, RequesterWindow);
    TileManager->Unlock();
    // Other viewers' bits stay: 0x0005 with viewer bit 0x0004 becomes 0x0001.
    chart->SetViewerBits(uint16_t(chart->ViewerBits() & ~m_viewerBit));
}

void CMXJ2ChartViewer::RemoveChart(int32_t index)
{
    if (index < 0 || index >= ChartCount()) return;
    CChartViewEntry& entry = *m_entries[size_t(index)];
    // This must come before the pointer is cleared, because ReleaseTiles needs the chart.
    ReleaseTiles(entry);
    // A null Chart marks the entry as removed. Inside a bracket it keeps its slot, so indexes and
    // ChartCount stay the same until the outermost EndUpdate; outside one, UpdateChartList erases
    // it at once and later indexes drop by one.
    entry.Chart = nullptr;
    // The lists that point at the entry are rebuilt below; until then no
    // pointer to it may be followed.
    m_visible.clear();
    m_underCursor.clear();
    m_highlighted = nullptr;
    m_firstUnderCursor = nullptr;
    UpdateChartList();
    Rebuild();
    UpdateChartsAtCursor();
    Invalidate();
}

void CMXJ2ChartViewer::RemoveAllCharts()
{
    for (auto entry = m_entries.rbegin(); entry != m_entries.rend(); ++entry) ReleaseTiles(**entry);
    m_visible.clear();
    m_underCursor.clear();
    m_highlighted = nullptr;
    m_firstUnderCursor = nullptr;
    // Unlike RemoveChart this destroys the entries at once, even inside a bracket, so every list
    // pointing at them has to be empty by now.
    m_entries.clear();
    Rebuild();
    UpdateChartsAtCursor();
    Invalidate();
}

void CMXJ2ChartViewer::BeginUpdate()
{
    if (m_updateNesting == 0) {
        // The lists stay empty for the whole bracket, because Rebuild and UpdateChartsAtCursor
        // return early in it. Entries can then come and go without leaving stale pointers.
        m_visible.clear();
        m_underCursor.clear();
        m_highlighted = nullptr;
        m_firstUnderCursor = nullptr;
    }
    ++m_updateNesting;
}

void CMXJ2ChartViewer::EndUpdate()
{
    // An EndUpdate without a matching BeginUpdate is ignored. With two brackets open, the first
    // call takes the nesting from 2 to 1 and returns; the second does the work.
    if (m_updateNesting == 0) return;
    if (--m_updateNesting > 0) return;
    // The order matters: removed entries must be gone and the containment lists current before
    // Rebuild uses them, and the cursor search walks the visible list that Rebuild makes.
    if (m_listUpdatePending) UpdateChartList();
    Rebuild();
    UpdateChartsAtCursor();
    m_redrawNeeded = true;
    Call(OnChange);
}

void CMXJ2ChartViewer::Refresh()
{
    Rebuild();
    UpdateChartsAtCursor();
    Invalidate();
}

void CMXJ2ChartViewer::Invalidate()
{
    if (m_updateNesting > 0) return;
    m_redrawNeeded = true;
    Call(OnChange);
}

void CMXJ2ChartViewer::NotifyChange()
{
    // Inside a bracket the outermost EndUpdate tells the owner, once.
    if (m_updateNesting > 0) return;
    Call(OnChange);
}

void CMXJ2ChartViewer::NotifyScroll()
{
    // Unlike the change callback, this one is not held back inside a bracket.
    Call(OnScroll);
}

void CMXJ2ChartViewer::Rebuild()
{
    if (m_updateNesting > 0) return;
    m_visible.clear();
    if (m_viewCalibration) BuildVisibleCharts(*m_viewCalibration, m_visible);
}

void CMXJ2ChartViewer::UpdateChartList()
{
    // Set before the nesting test, so a call inside a bracket is remembered for EndUpdate.
    m_listUpdatePending = true;
    if (m_updateNesting > 0) return;
    // Pointers to removed entries leave every containment list before the entries themselves are
    // destroyed below; otherwise they would dangle.
    for (auto& entry : m_entries) {
        auto& contained = entry->Contained;
        contained.erase(std::remove_if(contained.begin(), contained.end(),
                                       [](const CChartViewEntry* e) { return e->Chart == nullptr; }),
                        contained.end());
    }
    // Runs from the last index down to 1, so an erase moves only entries already handled. With
    // three entries i is 2, then 1.
    for (size_t i = m_entries.size(); i-- > 1;) {
        CChartViewEntry* e = m_entries[i].get();
        if (!e->Chart) {
            m_entries.erase(m_entries.begin() + long(i));
            continue;
        }
        for (size_t j = i; j-- > 0;) {
            CChartViewEntry* d = m_entries[j].get();
            if (!d->Chart || (e->Compared && d->Compared)) continue;
            // Only a fully opaque chart can hide another, so containment is recorded for opacity
            // 255 alone. If each lies within the other, the earlier entry is tried first as the
            // container.
            if (d->Opacity == 255 && e->Chart->LiesWithin(*d->Chart)) d->Contained.push_back(e);
            else if (e->Opacity == 255 && d->Chart->LiesWithin(*e->Chart)) e->Contained.push_back(d);
        }
        e->Compared = true;
    }
    // The loop above stops at index 1, so a removed first entry is dropped here.
    if (!m_entries.empty() && !m_entries[0]->Chart) m_entries.erase(m_entries.begin());
    m_listUpdatePending = false;
}

// -- the visible charts, their order and the charts under the cursor -------------------

int32_t CMXJ2ChartViewer::CompareCharts(const CChartViewEntry* a, const CChartViewEntry* b) const
{
    if (a == b) return 0;
    // A negative result puts a in front of b. The front test comes first, so a chart set as both
    // front and back counts as front.
    if (a->Chart == FrontChart) return -1;
    if (b->Chart == FrontChart) return 1;
    if (a->Chart == BackChart) return 1;
    if (b->Chart == BackChart) return -1;
    auto fit = [&](const CMXJ2Chart& chart) {
        // A smaller result fits better. At view scale 4, chart scale 8 gives 2.0, scale 2 gives
        // 0.75 / 0.5 = 1.5 and scale 3.6 gives about 0.83, so a slightly finer chart even beats an
        // exact match at 1.0. The view scale must not be 0.
        double v = chart.ChartScale() / m_viewScale;
        if (v < 1.0) v = 0.75 / v;
        return v;
    };
    const double fitA = fit(*a->Chart);
    const double fitB = fit(*b->Chart);
    if (fitA < fitB) return -1;
    if (fitA > fitB) return 1;
    // Different scales can fit equally well: at view scale 4, chart scales 2 and 6 both give 1.5,
    // and the finer one goes in front.
    if (a->Chart->ChartScale() < b->Chart->ChartScale()) return -1;
    if (a->Chart->ChartScale() > b->Chart->ChartScale()) return 1;
    // strcmp must not get a null pointer, so a text without storage compares as empty.
    auto text = [](const CStr& s) { return s.Text() ? s.Text() : ""; };
    const int titles = std::strcmp(text(a->Chart->Info().Header().Title), text(b->Chart->Info().Header().Title));
    if (titles != 0) return titles < 0 ? -1 : 1;
    // std::less gives a total order even for unrelated addresses, which a plain < does not
    // promise.
    return std::less<const CChartViewEntry*>()(a, b) ? -1 : 1;
}

void CMXJ2ChartViewer::BuildVisibleCharts(const CGeodeticCalibration& view, std::vector<CChartViewEntry*>& list)
{
    list.clear();
    for (auto& entry : m_entries) {
        CMXJ2ChartVisibility visibility;
        if (entry->Chart && entry->Chart->IsVisible(m_viewCentreVector, m_viewRadius, view, entry->Opacity, visibility)) {
            entry->Magnification = visibility.magnification;
            entry->Coverage = visibility.coverage;
            entry->BorderCutsView = visibility.borderCutsView;
            list.push_back(entry.get());
        } else {
            // Rejected charts get their new figures as well, so no entry keeps values from an
            // earlier view.
            entry->Magnification = visibility.magnification;
            entry->Coverage = visibility.coverage;
            entry->BorderCutsView = visibility.borderCutsView;
            ReleaseTiles(*entry);
        }
    }
    // The order is total (addresses break every tie), so any sort gives the
    // stacking the quicksort of the original gave.
    if (SortEnabled && list.size() > 1) {
        // The front of the list is the top of the stack. With sorting off, the order of m_entries
        // stands and the first one added lies on top.
        std::sort(list.begin(), list.end(),
                  [this](const CChartViewEntry* a, const CChartViewEntry* b) { return CompareCharts(a, b) < 0; });
    }
    // Walking from back to front makes the stacking count. If the container is in front, the inner
    // chart is marked first and then switched off; if the inner chart is in front, its own turn
    // comes later and switches it on again.
    for (auto entry = list.rbegin(); entry != list.rend(); ++entry) {
        (*entry)->Drawn = true;
        for (CChartViewEntry* inside : (*entry)->Contained) inside->Drawn = false;
    }
    bool hidden = false;
    for (CChartViewEntry* entry : list) {
        // The first chart that fills the view without its border cutting it stays drawn and hides
        // all behind it. The limit just below 1 allows for rounding.
        if (hidden) entry->Drawn = false;
        else if (entry->Coverage >= 0.9999999 && !entry->BorderCutsView) hidden = true;
    }
}

bool CMXJ2ChartViewer::Contains(CChartViewEntry& entry, const CGeoPos& position) const
{
    // The second argument is the opposite of the flag: true asks for the image rectangle instead
    // of the border polygon.
    return entry.Chart && entry.Chart->ContainsPosition(position, !entry.ClipToBorder);
}

void CMXJ2ChartViewer::UpdateChartsAtCursor()
{
    if (m_updateNesting > 0) return;
    CChartViewEntry* previous = m_highlighted;
    m_underCursor.clear();
    m_highlighted = nullptr;
    m_firstUnderCursor = nullptr;
    CChartViewEntry* candidate = nullptr;
    for (CChartViewEntry* entry : m_visible) {
        if (!Contains(*entry, m_cursorPosition)) continue;
        m_underCursor.push_back(entry);
        // The strict comparison keeps the chart nearer the top when scales are equal. The
        // highlighted entry is thus the most detailed one, while m_firstUnderCursor is the
        // topmost.
        if (!candidate || entry->Chart->ChartScale() < candidate->Chart->ChartScale()) candidate = entry;
    }
    if (!m_underCursor.empty()) {
        m_highlighted = candidate;
        m_firstUnderCursor = m_underCursor.front();
    }
    // No redraw flag is needed, because DrawAt paints the highlight over the finished back buffer.
    if (Highlight && m_highlighted != previous) Call(OnChange);
}

CChartViewEntry* CMXJ2ChartViewer::GetVisibleChartAt(const CGeoPos& position)
{
    if (!m_viewCalibration) return nullptr;
    // The list runs from top to bottom, so the first hit is the topmost chart.
    for (CChartViewEntry* entry : m_visible) {
        if (Contains(*entry, position)) return entry;
    }
    return nullptr;
}

CMXJ2Chart* CMXJ2ChartViewer::FindBestChart(const CGeoPos& position)
{
    CMXJ2Chart* best = nullptr;
    // Searches all entries, also those outside the view. Of equal scales the one added last wins,
    // as the walk starts at the end.
    for (auto entry = m_entries.rbegin(); entry != m_entries.rend(); ++entry) {
        if (!Contains(**entry, position)) continue;
        if (!best || (*entry)->Chart->ChartScale() < best->ChartScale()) best = (*entry)->Chart;
    }
    return best;
}

void CMXJ2ChartViewer::SetCursorPos(int32_t x, int32_t y)
{
    m_cursorX = x;
    m_cursorY = y;
    if (m_viewCalibration) {
        // Grid and geographic positions come from the same pixel, so the two stay in step.
        const CPoint2D pixel = {double(x), double(y)};
        PixelToProjected(m_cursorProjected, pixel, m_viewCalibration->Inverse());
        m_viewCalibration->PixelToGeo(m_cursorPosition, pixel);
    } else {
        m_cursorProjected = {};
        m_cursorPosition = {};
    }
    UpdateChartsAtCursor();
}

// -- pen input -----------------------------------------------------------------------

void CMXJ2ChartViewer::PenDown(int32_t, int32_t, int32_t x, int32_t y, int32_t& error)
{
    error = 0;
    SetCursorPos(x, y);
    m_penDown = true;
    m_dragDistance = 0;
    m_lastDx = 0;
    m_lastDy = 0;
    m_penDownX = x;
    m_penDownY = y;
}

void CMXJ2ChartViewer::ClearCursorMoved()
{
    // Only the flag is cleared; the cursor's pixel and position remain.
    m_cursorMoved = false;
    Call(OnChange);
}

void CMXJ2ChartViewer::PenMove(uint32_t, int32_t x, int32_t y, int32_t& error)
{
    error = 0;
    m_cursorMoved = true;
    // Saved first, because SetCursorPos overwrites the old pixel that the movement is measured
    // from.
    const int32_t previousX = m_cursorX;
    const int32_t previousY = m_cursorY;
    SetCursorPos(x, y);
    if (m_penDown) {
        m_lastDx = x - previousX;
        m_lastDy = y - previousY;
        // This is the distance from the pen-down point, not the path length: from (10, 10) to (14,
        // 7) it is 4 + 3 = 7, and back at the start it is 0 again.
        m_dragDistance = std::abs(x - m_penDownX) + std::abs(y - m_penDownY);
    }
}

void CMXJ2ChartViewer::PenUp(int32_t, int32_t, int32_t x, int32_t y, int32_t& error)
{
    error = 0;
    SetCursorPos(x, y);
    // The drag distance and last movement are left alone, so they can still be read after the pen
    // is lifted.
    m_penDown = false;
}

// -- drawing --------------------------------------------------------------------------

void CMXJ2ChartViewer::Draw(CBmp32& target)
{
    DrawAt(target, 0, 0);
}

void CMXJ2ChartViewer::DrawAt(CBmp32& target, int32_t x, int32_t y)
{
    // Charts are redrawn only on request. Borders and highlight go straight to the target each
    // time, so switching them needs no new back buffer.
    if (m_redrawNeeded) {
        DrawCharts(m_visible);
        m_redrawNeeded = false;
    }
    const CRectD whole = m_backBuffer.GetPixelRect();
    const CPoint2D offset = {double(x), double(y)};
    // Both rectangles have the same size, so the copy moves the picture without scaling it.
    const CRectD placed = {whole.left + x, whole.top + y, whole.right + x, whole.bottom + y};
    m_backBuffer.Draw(target, placed, whole, bmBlendNone, 0);
    if (DrawBorders && m_viewCalibration) {
        for (auto entry = m_visible.rbegin(); entry != m_visible.rend(); ++entry) {
            DrawChartBorder(target, *(*entry)->Chart, (*entry)->ClipToBorder, BorderColour, offset);
        }
    }
    if (Highlight && m_highlighted) {
        DrawChartBorder(target, *m_highlighted->Chart, m_highlighted->ClipToBorder, HighlightColour, offset);
    }
}

void CMXJ2ChartViewer::DrawCharts(const std::vector<CChartViewEntry*>& list)
{
    // Filled before the test below, so a viewer without calibration or tile manager shows plain
    // background.
    m_backBuffer.Fill(m_mixedBackground);
    if (!m_viewCalibration || !TileManager) return;
    // Painted from back to front, so charts nearer the top cover those below.
    for (auto entry = list.rbegin(); entry != list.rend(); ++entry) {
        CChartViewEntry& e = **entry;
        if (!e.Drawn) continue;
        e.Chart->Draw(*TileManager, m_backBuffer, *m_viewCalibration, e.Magnification, m_viewerBit, RequesterWindow,
                      e.ClipToBorder, TintColour, e.Opacity);
    }
}

void CMXJ2ChartViewer::DrawChartBorder(CBmp32& target, CMXJ2Chart& chart, bool useBorder, uint32_t colour,
                                       CPoint2D offset) const
{
    if (!m_viewCalibration) return;
    std::vector<CPoint2D> outline;
    if (useBorder) {
        const CChartBorder& border = chart.Info().Border();
        for (int32_t i = 0; i < border.Count(); ++i) outline.push_back(border.Vertex(i));
    } else {
        const double w = chart.Info().Width();
        const double h = chart.Info().Height();
        // Pixel centres are whole numbers, so the image edges lie half a pixel outside: a 100 by
        // 50 image spans -0.5 to 99.5 and -0.5 to 49.5.
        outline = {{-0.5, h - 0.5}, {w - 0.5, h - 0.5}, {w - 0.5, -0.5}, {-0.5, -0.5}};
    }
    if (outline.size() < 2) return;
    for (CPoint2D& vertex : outline) {
        // Turns the chart pixel into a view pixel in place; the offset is added afterwards because
        // it belongs to the target's frame.
        ConvertCalibrationPixel(vertex, *m_viewCalibration, vertex, chart.Calibration());
        vertex.x += offset.x;
        vertex.y += offset.y;
    }
    // Every edge once: first to last, then back along the polygon.
    target.DrawLineAA(outline.front(), outline.back(), colour);
    // With four vertices this draws 3-2 and 2-1, between 0-3 above and 1-0 below. Stopping at 2
    // also keeps the unsigned index from wrapping.
    for (size_t i = outline.size() - 1; i >= 2; --i) target.DrawLineAA(outline[i], outline[i - 1], colour);
    target.DrawLineAA(outline[1], outline[0], colour);
}
