// TCustomWizard.h: the wizard frame: a control that fills its form, carries
// the Back, Next and Cancel buttons, shows one page at a time and asks its
// owner before the application may close.
//
// Button indices: 0 Back, 1 Cancel, 2 Next. Geometry in logical pixels at
// 96 dpi: the buttons are 100 x 25, their distances from the right edge are
// kept when the wizard is resized (they are anchored right).
#pragma once

#include <QPointer>
#include <QWidget>

#include <array>
#include <functional>
#include <memory>

class QAbstractButton;
class QPushButton;

namespace setup {

class TWizardPage;

class TCustomWizard : public QWidget {
    Q_OBJECT
public:
    static constexpr int kButtonBack = 0;
    static constexpr int kButtonCancel = 1;
    static constexpr int kButtonNext = 2;

    using TCloseQuery = std::function<void(TCustomWizard&, bool& allow)>;

    // Fills ownerForm's client area and follows its size.
    explicit TCustomWizard(QWidget& ownerForm);
    ~TCustomWizard() override;

    // The replacement of that index when one is set, else the own button;
    // null for another index.
    QAbstractButton* GetButton(int index) const;
    void SetButtonCaption(int index, const QString& caption);
    void SetButtonEnabled(int index, bool enabled);
    void SetButtonVisible(int index, bool visible);
    void SetButtonTabOrder(int index, int order);
    // The own buttons lose their default flag; that index gets `isDefault`;
    // replacements follow their own buttons. While a button has the focus
    // it carries the default frame (Enter presses it); when the focus goes
    // anywhere else the frame comes back to this default button.
    void SetDefaultButton(int index, bool isDefault);
    // The only default button and the focused control.
    void FocusButton(int index);

    TWizardPage* ActivePage() const;
    // The old page is hidden and detached, the new one attached (filling
    // PageArea) and shown; the same page again is hidden and shown again.
    void SetActivePage(TWizardPage* page);

    // Asks the close-query callback; when allowed, the application ends.
    bool CanClose();
    // The keyboard: Escape presses Cancel (or Close); Enter outside a button
    // presses Next while Next is enabled and shown, else the default button.
    // False when that button is disabled or hidden.
    bool PressCancel();
    bool PressDefault();
    void SetCloseQuery(TCloseQuery query) { m_closeQuery = std::move(query); }

    // Replacements take over their buttons' layout; the own buttons hide.
    virtual void SetCustomButtons(QAbstractButton* cancel, QAbstractButton* next, QAbstractButton* back);

    QPushButton& OwnButton(int index) const { return *m_buttons[static_cast<std::size_t>(index)]; }

protected:
    // Where an active page goes (the whole wizard here).
    virtual QRect PageArea() const { return rect(); }
    // Places the own buttons (and replacements) after a resize.
    virtual void PlaceButtons();
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Escape and Enter that no control on the page took (PressCancel,
    // PressDefault).
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

    // Distance of each button's left edge from the right edge of its parent.
    std::array<int, 3> m_rightOffsets{};
    int m_buttonTop = 0;
    std::array<QPushButton*, 3> m_buttons{};            // children: the wizard owns them
    std::array<QPointer<QAbstractButton>, 3> m_replacements{};

private:
    // The index of `widget` among the buttons (own or replacement); -1 for
    // anything else.
    int ButtonIndexOf(const QWidget* widget) const;
    // The default frame on the focused button, or on the default button
    // when no button has the focus.
    void FollowFocus(const QWidget* focus);

    QPointer<TWizardPage> m_activePage;
    TCloseQuery m_closeQuery;
    int m_defaultIndex = -1;            // the button the wizard made the default, -1 none
    QMetaObject::Connection m_focusConnection;
};

} // namespace setup
