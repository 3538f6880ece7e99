/*
 * Holds one record of the screen's size, its vertical resolution and the design size that suits
 * its shape. Update reads the platform and chooses the design size, both at start-up and on later
 * calls. The back buffer is reached only through the function pointers in g_factory, so the
 * factory must be set before InitScreenMetrics for a buffer to exist.
 */
#include "QvLibC/Base/QvScreenMetrics.h"

#include "QvLibC/Base/QvLibrary.h"
#include "platform/Screen.h"

CScreenMetrics* GlobalScreenMetrics = nullptr;

namespace {

BackBufferFactory g_factory;

enum class Shape { Portrait, Landscape, Square };

struct ReferenceRow {
    Shape shape;
    int32_t width;
    int32_t height;
    int32_t orientation;
};
constexpr ReferenceRow kReferences[] = {
    {Shape::Portrait, 240, 320, kOrientationPortrait},
    {Shape::Landscape, 320, 240, kOrientationLandscape},
    {Shape::Square, 240, 240, kOrientationSquare},
};

Shape ShapeOf(int32_t width, int32_t height)
{
    if (height > width) return Shape::Portrait;
    if (width > height) return Shape::Landscape;
    return Shape::Square;
}

} // namespace

void SetBackBufferFactory(const BackBufferFactory& factory)
{
    g_factory = factory;
}

void CScreenMetrics::Update()
{
    const platform::ScreenMetrics screen = platform::GetScreenMetrics();
    ScreenWidth = screen.width;
    ScreenHeight = screen.height;
    DpiY = screen.dotsPerInchY;
    if (BackBuffer != nullptr && g_factory.SetSize != nullptr) g_factory.SetSize(BackBuffer, ScreenWidth, ScreenHeight);
    const Shape shape = ShapeOf(ScreenWidth, ScreenHeight);
    // Each shape has exactly one row, so all three fields are set: 480 x 640 is Portrait and takes
    // 240 x 320.
    for (const ReferenceRow& row : kReferences) {
        if (row.shape != shape) continue;
        ReferenceWidth = row.width;
        ReferenceHeight = row.height;
        Orientation = row.orientation;
    }
}

void InitScreenMetrics()
{
    // ReleaseScreenMetrics returns at once while the global is null, so it can be registered
    // before the record exists.
    RegisterExitProcedure(&ReleaseScreenMetrics);
    auto* metrics = new CScreenMetrics();
    if (g_factory.Create != nullptr) metrics->BackBuffer = g_factory.Create();
    metrics->Update();
    GlobalScreenMetrics = metrics;
}

void ReleaseScreenMetrics()
{
    if (GlobalScreenMetrics == nullptr) return;
    // CBmp32 is an incomplete type here, so a plain delete could not run its destructor.
    if (GlobalScreenMetrics->BackBuffer != nullptr && g_factory.Delete != nullptr)
        g_factory.Delete(GlobalScreenMetrics->BackBuffer);
    delete GlobalScreenMetrics;
    GlobalScreenMetrics = nullptr;
}
