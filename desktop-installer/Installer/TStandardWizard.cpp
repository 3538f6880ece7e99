/*
 * Lays a white header band and a button band over the plain wizard frame and keeps both fitted to
 * the window. The constructor creates the bands, moves the buttons into the lower one and places
 * everything; later resizes and replacement buttons are laid out again by the same helpers.
 * PageArea gives what is left between the bands.
 */
#include "desktop-installer/Installer/TStandardWizard.h"

#include <QAbstractButton>
#include <QFrame>
#include <QPushButton>

#include <stdexcept>

namespace setup {
namespace {

constexpr int kButtonTopInBand = 7;
constexpr int kLineHeight = 2;

QFrame* MakeLine(QWidget& parent)
{
    auto* line = new QFrame(&parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    line->setLineWidth(1);
    return line;
}

} // namespace

TStandardWizard::TStandardWizard(QWidget& ownerForm) : TCustomWizard(ownerForm)
{
    m_buttonBand = new QFrame(this);
    m_buttonBand->setObjectName("ButtonBand");
    m_buttonBandLine = MakeLine(*m_buttonBand);
    m_headerBand = new QFrame(this);
    m_headerBand->setObjectName("HeaderBand");
    m_headerBand->setAutoFillBackground(true);
    QPalette white = m_headerBand->palette();
    white.setColor(QPalette::Window, Qt::white);
    m_headerBand->setPalette(white);
    m_headerLine = MakeLine(*m_headerBand);
    for (QPushButton* button : m_buttons) button->setParent(m_buttonBand);
    // The buttons are now children of the band, so their top counts from the band's upper edge. It
    // is set before PlaceBands, which ends by placing the buttons.
    m_buttonTop = kButtonTopInBand;
    PlaceBands();
    // Qt hides a widget when its parent is changed, so the buttons have to be shown again.
    for (QPushButton* button : m_buttons) button->show();
    setTabOrder(m_buttons[kButtonBack], m_buttons[kButtonNext]);
    setTabOrder(m_buttons[kButtonNext], m_buttons[kButtonCancel]);
}

void TStandardWizard::SetCustomButtons(QAbstractButton* cancel, QAbstractButton* next, QAbstractButton* back)
{
    // Checked before anything changes: a refused call leaves the present buttons as they are.
    if (cancel == nullptr || next == nullptr || back == nullptr)
        throw std::invalid_argument("TStandardWizard::SetCustomButtons needs all three replacements");
    TCustomWizard::SetCustomButtons(cancel, next, back);
    for (QAbstractButton* replacement : {cancel, next, back}) replacement->setParent(m_buttonBand);
    PlaceButtons();
    for (QAbstractButton* replacement : {cancel, next, back}) replacement->show();
}

QRect TStandardWizard::PageArea() const
{
    // A form 400 pixels high leaves 400 - 60 - 40 = 300 pixels for the page, starting at 60.
    return QRect(0, kHeaderHeight, width(), height() - kHeaderHeight - kButtonBandHeight);
}

void TStandardWizard::resizeEvent(QResizeEvent* event)
{
    PlaceBands();
    TCustomWizard::resizeEvent(event);
}

void TStandardWizard::PlaceBands()
{
    if (m_buttonBand == nullptr) return;
    m_buttonBand->setGeometry(0, height() - kButtonBandHeight, width(), kButtonBandHeight);
    m_buttonBandLine->setGeometry(0, 0, width(), kLineHeight);
    m_headerBand->setGeometry(0, 0, width(), kHeaderHeight);
    m_headerLine->setGeometry(0, kHeaderHeight - kLineHeight, width(), kLineHeight);
    PlaceButtons();
}

} // namespace setup
