/*
 * Adapts QDialog to the message box: the desktop's message font, a settable result for dismissal,
 * and the elevation shield applied on show.
 */
#include "desktop-installer/Installer/TMessageForm.h"

#include "desktop-installer/Installer/QvWinAPI.h"
#include "platform/Log.h"

#include <QApplication>
#include <QPushButton>

namespace setup {

TMessageForm::TMessageForm(QWidget* owner) : QDialog(owner)
{
    setFont(QApplication::font("QMessageBox"));
}

void TMessageForm::HelpButtonClick()
{
    // The installer ships no help file; the request is only logged.
    platform::Log(platform::LogLevel::Warning,
                  "help requested for context " + std::to_string(m_helpContext) + " (no help file)");
}

// QDialog sends Escape and the close button here; its own version would return 0 instead of the
// cancel button's result.
void TMessageForm::reject() { done(m_cancelResult); }

void TMessageForm::showEvent(QShowEvent* event)
{
    if (m_shieldButton != nullptr) SetButtonShield(*m_shieldButton, true);
    QDialog::showEvent(event);
}

} // namespace setup
