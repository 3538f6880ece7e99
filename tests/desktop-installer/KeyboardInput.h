// KeyboardInput.h: keys and clicks as the window system delivers them, for
// the tests of what the keyboard does in the installer's windows.
//
// Qt Test sends spontaneous events (a click gives the focus as a real one
// does, a key goes through the shortcut map first). A key goes to the
// focused widget, so a test first waits until the window system has given
// a window the focus (on the offscreen platform, too, that comes through
// the event queue).
#pragma once

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QtTest/QTest>

#include <deque>
#include <string>
#include <vector>

namespace keyboard {

// Runs the running event loop until a widget of `window` has the focus;
// false when it never comes (the bound only a window without focus reaches).
// A window that is not active is activated first, as the window manager
// does when the box above it closes (the offscreen platform leaves no
// window active then).
inline bool WaitForFocusIn(QWidget& window)
{
    if (!window.isActiveWindow()) window.activateWindow();
    for (int looks = 0; looks < 1000; ++looks) {
        const QWidget* focus = QApplication::focusWidget();
        if (focus != nullptr && focus->window() == &window) return true;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return false;
}

// The captions of the push buttons of `window` that carry the default frame.
inline std::string FramedButtons(const QWidget& window)
{
    std::string framed;
    for (const QPushButton* button : window.findChildren<QPushButton*>())
        if (button->isVisible() && button->isDefault()) framed += button->text().toStdString();
    return framed;
}

// Answers the modal boxes that open from now on with the keyboard: each box
// gets the next key sequence, typed into its focused widget once it has the
// focus. A box left open by its keys (or one that never gets the focus) is
// closed with result 0, so a test never hangs on it.
class MessageBoxTypist {
public:
    explicit MessageBoxTypist(std::deque<std::vector<Qt::Key>> sequences) : m_sequences(std::move(sequences))
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] { Look(); });
        m_timer.start(1);
    }
    MessageBoxTypist(const MessageBoxTypist&) = delete;
    MessageBoxTypist& operator=(const MessageBoxTypist&) = delete;

    // The text of each box answered, and the button that carried the
    // default frame before its last key.
    std::vector<std::string> texts;
    std::vector<std::string> framed;

private:
    void Look()
    {
        auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (box == nullptr || box == m_lastBox) return;
        const QWidget* focus = QApplication::focusWidget();
        if ((focus == nullptr || focus->window() != box) && ++m_looks < 1000) return;
        m_lastBox = box;
        m_looks = 0;
        const QLabel* message = box->findChild<QLabel*>("Message");
        texts.push_back(message != nullptr ? message->text().toStdString() : std::string());
        framed.emplace_back();
        const std::vector<Qt::Key> keys = m_sequences.empty() ? std::vector<Qt::Key>() : m_sequences.front();
        if (!m_sequences.empty()) m_sequences.pop_front();
        for (std::size_t i = 0; i < keys.size() && QApplication::activeModalWidget() == box; ++i) {
            QWidget* target = QApplication::focusWidget();
            if (target == nullptr) break;
            if (i + 1 == keys.size()) framed.back() = FramedButtons(*box);
            QTest::keyClick(target, keys[i]);
        }
        if (QApplication::activeModalWidget() == box) box->done(0);
    }

    std::deque<std::vector<Qt::Key>> m_sequences;
    QTimer m_timer;
    QPointer<QDialog> m_lastBox;            // the box answered last, while it lives
    int m_looks = 0;
};

} // namespace keyboard
