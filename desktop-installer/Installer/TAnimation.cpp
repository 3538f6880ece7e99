/*
 * Animates a widget by counting frames: a timer advances m_frame and asks for a repaint, and
 * paintEvent turns the frame into a phase from 0 to 1 that places the moving part. Stopping puts
 * the frame back to the stop frame, which is also the last one of the cycle.
 */
#include "desktop-installer/Installer/TAnimation.h"

#include <QPainter>

namespace setup {
namespace {

constexpr int kFrameIntervalMs = 60;

void DrawFolder(QPainter& painter, const QRectF& box)
{
    painter.setPen(QPen(QColor(150, 110, 20), 1));
    painter.setBrush(QColor(240, 200, 80));
    painter.drawRect(QRectF(box.left(), box.top(), box.width() * 0.4, box.height() * 0.2));
    painter.drawRect(QRectF(box.left(), box.top() + box.height() * 0.15, box.width(), box.height() * 0.85));
}

} // namespace

TAnimation::TAnimation(QWidget* parent, Kind kind, int stopFrame)
    : QWidget(parent), m_kind(kind), m_stopFrame(stopFrame), m_frame(stopFrame)
{
    m_timer.setInterval(kFrameIntervalMs);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        // Runs through 0 to m_stopFrame inclusive: a stop frame of 29 makes 30 frames, about 1.8
        // seconds. The first tick after a start goes from the stop frame to 0.
        m_frame = (m_frame + 1) % (m_stopFrame + 1);
        update();
    });
}

void TAnimation::SetKind(Kind kind, int stopFrame)
{
    m_kind = kind;
    m_stopFrame = stopFrame;
    // Must come after the new stop frame is set, as it copies that into m_frame.
    SetActive(false);
}

void TAnimation::SetActive(bool active)
{
    if (active) {
        m_timer.start();
    } else {
        m_timer.stop();
        m_frame = m_stopFrame;
    }
    update();
}

void TAnimation::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The stop frame is the divisor and must be above 0.
    const double phase = static_cast<double>(m_frame) / m_stopFrame;      // 0..1
    const double h = height();
    if (m_kind == Kind::FindFolder) {
        DrawFolder(painter, QRectF(width() / 2.0 - 40, h * 0.2, 80, h * 0.7));
        const double x = width() / 2.0 - 30 + 60 * phase;
        painter.setPen(QPen(QColor(60, 60, 60), 3));
        painter.setBrush(QColor(200, 230, 255, 160));
        painter.drawEllipse(QPointF(x, h * 0.5), 12, 12);
        painter.drawLine(QPointF(x + 9, h * 0.5 + 9), QPointF(x + 18, h * 0.5 + 18));
        return;
    }
    DrawFolder(painter, QRectF(20, h * 0.3, 60, h * 0.6));
    DrawFolder(painter, QRectF(width() - 80, h * 0.3, 60, h * 0.6));
    const double x = 50 + (width() - 120) * phase;
    // A parabola: no lift at phase 0 and 1, and 18 pixels at phase 0.5.
    const double y = h * 0.35 - 18 * (1 - (2 * phase - 1) * (2 * phase - 1));
    painter.setPen(QPen(QColor(90, 90, 90), 1));
    painter.setBrush(Qt::white);
    painter.drawRect(QRectF(x, y, 16, 20));
}

} // namespace setup
