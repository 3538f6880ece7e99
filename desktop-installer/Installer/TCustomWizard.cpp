/*
 * Lays a wizard over its form, with one active page and three buttons held in arrays indexed Back
 * 0, Cancel 1, Next 2. Clicks on Next and Back go to the active page, a click on Cancel to
 * CanClose, which may end the application. Replacement buttons can stand in for the own ones;
 * captions, enabled states and default flags are then written to both. SetDefaultButton stores the
 * chosen default in m_defaultIndex, and FollowFocus moves the frame away from it and back as the
 * focus changes. A resize of the form arrives through the event filter and ends in PlaceButtons
 * and the page's geometry.
 */
#include "desktop-installer/Installer/TCustomWizard.h"

#include "desktop-installer/Installer/QvAppInit.h"
#include "desktop-installer/Installer/QvButtons.h"
#include "desktop-installer/Installer/TWizardPage.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QPushButton>

#include <algorithm>
#include <vector>

namespace setup {
namespace {

constexpr int kButtonWidth = 100;
constexpr int kButtonHeight = 25;

// The setters below ignore an index that fails this test, and GetButton answers null, so the
// arrays are not read out of range.
bool ValidIndex(int index) { return index >= 0 && index <= 2; }

} // namespace

TCustomWizard::TCustomWizard(QWidget& ownerForm) : QWidget(&ownerForm)
{
    setGeometry(ownerForm.rect());
    ownerForm.installEventFilter(this);
    const int height = this->height();
    for (QPushButton*& button : m_buttons) {
        button = new QPushButton(this);
        button->resize(kButtonWidth, kButtonHeight);
        button->setAutoDefault(true);           // Enter presses the focused button
    }
    // Cancel 110 from the right, Next 130 left of it, Back 110 left of that.
    m_rightOffsets[kButtonCancel] = 110;
    // In a parent 500 wide, Cancel starts at 390, Next at 260 and Back at 150, which leaves 30
    // between Next and Cancel and 10 between Back and Next.
    m_rightOffsets[kButtonNext] = 110 + 130;
    m_rightOffsets[kButtonBack] = 110 + 130 + 110;
    // Taken once, from the height at construction: 400 gives 368, so a button ends 7 above the
    // bottom edge. PlaceButtons reuses the value as it stands.
    m_buttonTop = height - 32;
    connect(m_buttons[kButtonCancel], &QPushButton::clicked, this, [this] { CanClose(); });
    connect(m_buttons[kButtonNext], &QPushButton::clicked, this, [this] {
        if (m_activePage) m_activePage->DoNext();
    });
    connect(m_buttons[kButtonBack], &QPushButton::clicked, this, [this] {
        if (m_activePage) m_activePage->DoBack();
    });
    setTabOrder(m_buttons[kButtonBack], m_buttons[kButtonNext]);
    setTabOrder(m_buttons[kButtonNext], m_buttons[kButtonCancel]);
    // In a constructor this runs the version of this class, even for a subclass; an override is
    // first reached through resizeEvent.
    PlaceButtons();
    // A push button outside a dialog drops its default flag when it loses
    // the focus, and a focused auto-default button takes one beside the
    // default button's: the frame is set again at every change of focus.
    m_focusConnection =
        connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { FollowFocus(now); });
}

TCustomWizard::~TCustomWizard()
{
    // The focus moves while the base class deletes the children: by then
    // there is no wizard to follow it.
    disconnect(m_focusConnection);
    // Detaches the page, which would otherwise be deleted with the wizard's children.
    SetActivePage(nullptr);
}

QAbstractButton* TCustomWizard::GetButton(int index) const
{
    if (!ValidIndex(index)) return nullptr;
    // A QPointer turns null when its button is destroyed, so GetButton then falls back to the own
    // button.
    QAbstractButton* replacement = m_replacements[static_cast<std::size_t>(index)];
    return replacement != nullptr ? replacement : m_buttons[static_cast<std::size_t>(index)];
}

void TCustomWizard::SetButtonCaption(int index, const QString& caption)
{
    if (!ValidIndex(index)) return;
    m_buttons[static_cast<std::size_t>(index)]->setText(caption);
    if (QAbstractButton* replacement = m_replacements[static_cast<std::size_t>(index)]) replacement->setText(caption);
}

void TCustomWizard::SetButtonEnabled(int index, bool enabled)
{
    if (!ValidIndex(index)) return;
    m_buttons[static_cast<std::size_t>(index)]->setEnabled(enabled);
    if (QAbstractButton* replacement = m_replacements[static_cast<std::size_t>(index)]) replacement->setEnabled(enabled);
}

void TCustomWizard::SetButtonVisible(int index, bool visible)
{
    if (!ValidIndex(index)) return;
    QAbstractButton* replacement = m_replacements[static_cast<std::size_t>(index)];
    // An own button with a replacement stays hidden; the replacement shows.
    m_buttons[static_cast<std::size_t>(index)]->setVisible(visible && replacement == nullptr);
    if (replacement != nullptr) replacement->setVisible(visible);
}

void TCustomWizard::SetButtonTabOrder(int index, int order)
{
    if (!ValidIndex(index) || order < 0 || order > 2) return;
    // Qt orders focus as a chain: the button is moved to place `order` of
    // the chain Back, Next, Cancel.
    std::vector<QAbstractButton*> chain = {GetButton(kButtonBack), GetButton(kButtonNext), GetButton(kButtonCancel)};
    // Each call starts again from Back, Next, Cancel. Moving Cancel to place 0 gives Cancel, Back,
    // Next, whatever an earlier call set.
    QAbstractButton* button = GetButton(index);
    // The search cannot fail, since GetButton also filled the chain. Two entries remain, so place
    // 2 is the end and still valid for the insertion.
    chain.erase(std::find(chain.begin(), chain.end(), button));
    chain.insert(chain.begin() + order, button);
    setTabOrder(chain[0], chain[1]);
    setTabOrder(chain[1], chain[2]);
}

void TCustomWizard::SetDefaultButton(int index, bool isDefault)
{
    // An invalid index, or isDefault false, leaves no default button at all, even if another one
    // was the default before.
    m_defaultIndex = ValidIndex(index) && isDefault ? index : -1;
    for (QPushButton* button : m_buttons) button->setDefault(false);
    if (ValidIndex(index)) m_buttons[static_cast<std::size_t>(index)]->setDefault(isDefault);
    for (std::size_t i = 0; i < m_buttons.size(); ++i) {
        if (m_replacements[i]) SetButtonDefault(*m_replacements[i], m_buttons[i]->isDefault());
    }
}

int TCustomWizard::ButtonIndexOf(const QWidget* widget) const
{
    for (int index : {kButtonBack, kButtonCancel, kButtonNext}) {
        // The null test matters: an unset replacement is null too and would match a null focus.
        if (widget != nullptr && (widget == m_buttons[static_cast<std::size_t>(index)] ||
                                  widget == m_replacements[static_cast<std::size_t>(index)]))
            return index;
    }
    return -1;
}

void TCustomWizard::FollowFocus(const QWidget* focus)
{
    const int framed = ButtonIndexOf(focus);
    // m_defaultIndex is only read here, so the frame can return to it later. With -1 and no button
    // focused, no button matches and all lose the flag.
    const int index = framed >= 0 ? framed : m_defaultIndex;
    for (std::size_t i = 0; i < m_buttons.size(); ++i) {
        const bool isDefault = static_cast<int>(i) == index;
        m_buttons[i]->setDefault(isDefault);
        if (m_replacements[i]) SetButtonDefault(*m_replacements[i], isDefault);
    }
}

void TCustomWizard::FocusButton(int index)
{
    // Comes before setFocus, so that FollowFocus already finds the new default when the focus
    // moves.
    SetDefaultButton(index, true);
    if (QAbstractButton* button = GetButton(index)) button->setFocus();
}

TWizardPage* TCustomWizard::ActivePage() const { return m_activePage; }

void TCustomWizard::SetActivePage(TWizardPage* page)
{
    if (TWizardPage* old = m_activePage) {
        old->DoHide();
        old->hide();
        old->setParent(nullptr);
    }
    m_activePage = page;
    if (page == nullptr) return;
    // Changing the parent hides a widget, so show must come after it.
    page->setParent(this);
    page->setGeometry(PageArea());
    // The page may cover the whole wizard; at the bottom of the stack it leaves the buttons
    // visible and clickable.
    page->lower();
    page->show();
    page->DoShow();
}

bool TCustomWizard::CanClose()
{
    // The program is already ending: nothing more to ask.
    if (ApplicationTerminating()) return true;
    // Without a callback closing is allowed; a callback refuses by setting this to false.
    bool allow = true;
    if (m_closeQuery) m_closeQuery(*this, allow);
    if (allow) TerminateApplication();
    return allow;
}

namespace {

bool Press(QAbstractButton* button)
{
    // isVisible is also false while a parent is hidden. The false result lets keyPressEvent pass
    // the key on.
    if (button == nullptr || !button->isEnabled() || !button->isVisible()) return false;
    button->click();
    return true;
}

} // namespace

bool TCustomWizard::PressCancel() { return Press(GetButton(kButtonCancel)); }

bool TCustomWizard::PressDefault()
{
    // Not the default flag: a push button outside a dialog loses it with the
    // focus, and on a page Enter means Next while Next can be pressed.
    if (Press(GetButton(kButtonNext))) return true;
    return m_defaultIndex >= 0 && Press(GetButton(m_defaultIndex));
}

void TCustomWizard::SetCustomButtons(QAbstractButton* cancel, QAbstractButton* next, QAbstractButton* back)
{
    // Reorders the arguments to match the button indices. A null entry brings the own button back.
    const std::array<QAbstractButton*, 3> given = {back, cancel, next};
    for (std::size_t i = 0; i < given.size(); ++i) {
        m_replacements[i] = given[i];
        if (given[i] != nullptr) CopyButtonLayout(*m_buttons[i], *given[i]);
        m_buttons[i]->setVisible(given[i] == nullptr);
    }
}

void TCustomWizard::PlaceButtons()
{
    for (std::size_t i = 0; i < m_buttons.size(); ++i) {
        const QWidget* parent = m_buttons[i]->parentWidget();
        // Measured in the parent of the own button, so a replacement lands on the same spot only
        // if it shares that parent.
        const QPoint at(parent->width() - m_rightOffsets[i], m_buttonTop);
        m_buttons[i]->move(at);
        if (m_replacements[i]) m_replacements[i]->move(at);
    }
}

bool TCustomWizard::eventFilter(QObject* watched, QEvent* event)
{
    // The event is not consumed, so the form still handles its own resize.
    if (watched == parentWidget() && event->type() == QEvent::Resize) setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(watched, event);
}

void TCustomWizard::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    if (key == Qt::Key_Escape && PressCancel()) return;
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && PressDefault()) return;
    QWidget::keyPressEvent(event);
}

void TCustomWizard::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    PlaceButtons();
    if (m_activePage) m_activePage->setGeometry(PageArea());
}

} // namespace setup
