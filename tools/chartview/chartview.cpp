// chartview: the device's chart collection in a chart viewer control that
// fills the screen, starting on the Marsdiep.
//
// SDL display: drag with the stylus (left mouse button) to pan; the rocker
// up and down (arrow keys) zoom in and out by 2 about the view's centre,
// left and right turn the view by 15 degrees; Escape or closing the window
// ends. Headless (no display): the view is drawn once every tile it needs
// has arrived, saved as a PNG (the path given with --png, else
// chartview.png in the temporary folder) and the program ends.
#include "QvLibC/Base/QvLibrary.h"
#include "QvLibC/Base/QvStartupSlots.h"
#include "QvLibC/Geodesy/QvGeodeticDatabase.h"
#include "QvLibC/MXJ2/QvMXJ2ChartViewerControl.h"
#include "QvLibC/MXJ2/QvMXJ2PDACharts.h"
#include "QvLibC/MXJ2/QvMXJ2Startup.h"
#include "QvLibC/MXJ2/QvTileManager.h"
#include "QvLibC/UI/QvUIStartup.h"
#include "QvLibC/UI/QvWindow.h"
#include "platform/DeviceProfile.h"
#include "platform/Display.h"
#include "platform/MessageQueue.h"
#include "platform/WindowSystem.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>

namespace {

constexpr double kDeg = 3.14159265358979323846 / 180.0;
const CGeoPos kMarsdiep = {52.96 * kDeg, 4.78 * kDeg};
constexpr uint32_t kMessageKeyDown = 0x0100;

class CChartViewForm : public CWindow {
public:
    explicit CChartViewForm(CTileManager& tiles)
        : CWindow("Vaerlo 4R Mobile charts", nullptr), m_chart(new CMXJ2ChartViewerControl(this))
    {
        m_chart->Init(&tiles);
        m_chart->SetParent(this);
        m_chart->OnPenDown = &PenDown;
        m_chart->OnPenMove = &PenMove;
        tiles.SetProgressWindow(platform::WindowHandle::None);
        m_collection.OnChartChanged = {&ChartChanged, this};
    }

    // The viewer lets go of the charts (and their tiles) before the
    // collection deletes them.
    ~CChartViewForm() override { m_chart->Viewer()->RemoveAllCharts(); }

    void Relayout(int32_t orientation) override
    {
        CWindow::Relayout(orientation);
        m_chart->SetBounds(0, 0, Width(), Height());
    }

    intptr_t WindowMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) override
    {
        if (message == kMessageTilesLoaded) {
            ++m_tileMessages;
            m_chart->Viewer()->Invalidate();
            return 0;
        }
        if (message == kMessageKeyDown && HandleKey(uint16_t(wParam))) return 0;
        return CWindow::WindowMessage(message, wParam, lParam);
    }

    // Every chart root: the device's own and each storage card.
    void ScanCharts()
    {
        m_collection.AddChartRoot("\\");
        for (const std::string& card : platform::LoadDeviceProfile().storageCards)
            m_collection.AddChartRoot(CStr("\\") + CStr(std::string_view(card)));
        CMXJ2ChartViewer& viewer = *m_chart->Viewer();
        viewer.BeginUpdate();
        m_collection.ScanChartFolders();
        viewer.EndUpdate();
        viewer.ShowBestChart(kMarsdiep, viewer.ViewCentrePixel());
    }

    int32_t ChartCount() const { return m_chart->Viewer()->ChartCount(); }
    int m_tileMessages = 0;

private:
    static void ChartChanged(void* context, CChartEntry* entry, int32_t removing)
    {
        CMXJ2ChartViewer& viewer = *static_cast<CChartViewForm*>(context)->m_chart->Viewer();
        if (!entry->Chart) return;
        if (!removing) {
            viewer.AddChart(entry->Chart.get());
            return;
        }
        for (int32_t i = 0; i < viewer.ChartCount(); ++i) {
            if (viewer.Entry(i)->Chart == entry->Chart.get()) viewer.RemoveChart(i);
        }
    }

    static CChartViewForm* FormOf(CControl* form) { return static_cast<CChartViewForm*>(form); }

    static void PenDown(CControl* form, CControl*, int32_t x, int32_t y)
    {
        FormOf(form)->m_lastX = x;
        FormOf(form)->m_lastY = y;
    }

    static void PenMove(CControl* form, CControl* control, int32_t x, int32_t y)
    {
        CChartViewForm* self = FormOf(form);
        if (!control->Pressed) return;
        self->m_chart->Viewer()->ScrollBy(x - self->m_lastX, y - self->m_lastY);
        self->m_lastX = x;
        self->m_lastY = y;
    }

    bool HandleKey(uint16_t key)
    {
        CMXJ2ChartViewer& viewer = *m_chart->Viewer();
        if (!viewer.ViewCalibration()) return false;
        switch (key) {
        case platform::kKeyUp: viewer.Zoom(2.0, viewer.ViewCentrePixel()); return true;
        case platform::kKeyDown: viewer.Zoom(0.5, viewer.ViewCentrePixel()); return true;
        case platform::kKeyLeft: viewer.SetRotation(viewer.Rotation() + 15.0 * kDeg); return true;
        case platform::kKeyRight: viewer.SetRotation(viewer.Rotation() - 15.0 * kDeg); return true;
        case platform::kKeyEscape: ModalResult = kModalCancel; return true;
        default: return false;
        }
    }

    CMXJ2ChartViewerControl* m_chart;   // a child: deleted with the form's tree
    CChartCollection m_collection{"DeSelectedCharts", nullptr};
    int32_t m_lastX = 0;
    int32_t m_lastY = 0;
};

// Headless: lets the tile manager load what the view needs, then saves the
// composed screen.
int DrawOnceAndSave(CChartViewForm& form, CTileManager& tiles, const std::string& png)
{
    form.SetVisible(true);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    for (;;) {
        platform::Message message;
        while (platform::PeekMessage(message, platform::PeekRemove::Yes)) platform::DispatchMessage(message);
        bool idle = false;
        {
            CCriticalSectionLock lock(tiles.Lock());
            idle = tiles.PendingCount() == 0;
        }
        if ((idle && form.m_tileMessages > 0) || std::chrono::steady_clock::now() > deadline) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    platform::Message message;
    while (platform::PeekMessage(message, platform::PeekRemove::Yes)) platform::DispatchMessage(message);
    if (platform::SaveScreenPng(png) != platform::kErrorNone) {
        std::fprintf(stderr, "chartview: cannot write %s\n", png.c_str());
        return 1;
    }
    std::printf("chartview: no display; the view is in %s\n", png.c_str());
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    std::string png = std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") + "/chartview.png";
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--png") == 0) png = argv[i + 1];
    }
    RegisterUIStartup();
    RegisterGeodesyStartup();
    RegisterMXJ2Startup();
    LibraryInitialize();
    int status = 0;
    {
        const bool sdl = platform::ChooseDisplayKind() == platform::DisplayKind::Sdl &&
                         platform::StartDisplay(platform::DisplayKind::Sdl);
        CTileManager tiles;
        {
            auto form = std::make_unique<CChartViewForm>(tiles);
            form->Relayout(0);
            form->ScanCharts();
            std::printf("chartview: %d charts\n", form->ChartCount());
            if (sdl) form->ShowModal();
            else status = DrawOnceAndSave(*form, tiles, png);
        }
        if (sdl) platform::StopDisplay();
    }
    LibraryFinalize();
    return status;
}
