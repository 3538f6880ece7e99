// TMessageForm.h: the form of the installer's message box (built by
// BuildMessageForm, QvMsgBox.h).
//
// Its font is the desktop's message font. Escape and the close button give
// the cancel button's modal result; Return presses the focused button (the
// default button while no button has the focus).
#pragma once

#include <QDialog>

class QPushButton;

namespace setup {

class TMessageForm : public QDialog {
    Q_OBJECT
public:
    explicit TMessageForm(QWidget* owner);

    // The button that shows the elevation shield, or none. Borrowed: the
    // form owns its buttons.
    QPushButton* ShieldButton() const { return m_shieldButton; }
    void SetShieldButton(QPushButton* button) { m_shieldButton = button; }
    void SetCancelResult(int modalResult) { m_cancelResult = modalResult; }
    int CancelResult() const { return m_cancelResult; }
    void SetHelpContext(int context) { m_helpContext = context; }
    int HelpContext() const { return m_helpContext; }
    void SetHelpFile(const QString& file) { m_helpFile = file; }

    // Opens help with the form's help context (the Help button).
    void HelpButtonClick();

public slots:
    void reject() override;

protected:
    // The shield button gets the elevation shield when the form shows.
    void showEvent(QShowEvent* event) override;

private:
    QPushButton* m_shieldButton = nullptr;
    int m_cancelResult = 2;
    int m_helpContext = 0;
    QString m_helpFile;
};

} // namespace setup
