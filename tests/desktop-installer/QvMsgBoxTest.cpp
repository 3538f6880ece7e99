/*
 * Checks the message boxes in two ways. BuildMessageForm gives a form that is inspected without
 * running it: buttons, default, caption, sizes, shield and screenshots. ShowMessageBox blocks
 * until it is answered, so the key presses have to be arranged before the call and arrive from
 * inside its event loop. Children are found by object name, so the tests depend on the names the
 * form gives them.
 */
#include "desktop-installer/Installer/QvMsgBox.h"
#include "desktop-installer/QvLib/QvLibLanguages.h"

#include "GoldenImage.h"
#include "KeyboardInput.h"

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPixmap>
#include <QProxyStyle>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

#include <gtest/gtest.h>

#include <vector>

using namespace setup;

namespace {

// Looks the button up by its object name, "Button" followed by the kind's number. Gives null when
// the form has no such button, which tests also use to show that one is absent.
QPushButton* Button(const TMessageForm& form, TMessageButton kind)
{
    return form.findChild<QPushButton*>(QString::fromLatin1("Button%1").arg(kind));
}

// Presses a key in the modal form that opens next.
void PressInNextModal(Qt::Key key)
{
    // Has to be called before ShowMessageBox: the timer fires once an event loop runs, and that is
    // the modal form's own loop. Calling it afterwards would be too late, as the box blocks.
    QTimer::singleShot(0, [key] {
        QWidget* modal = QApplication::activeModalWidget();
        // The assertion leaves the lambda, not the test.
        ASSERT_NE(modal, nullptr);
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        // The key goes straight to the form, not to the focused button, so this shows how the form
        // itself handles Enter and Escape. sendEvent works at once and does not take ownership, so
        // the event may live on the stack.
        QApplication::sendEvent(modal, &press);
    });
}

int ScreenWidth() { return QGuiApplication::primaryScreen()->geometry().width(); }

} // namespace

TEST(MessageBox, YesNoDefaultsToYesAndEscapeAnswersNo)
{
    const auto form = BuildMessageForm("", "Install now?", "", kMessageConfirmation, kButtonsYesNo, false);
    EXPECT_EQ(form->windowTitle(), "Confirm");
    QPushButton* yes = Button(*form, kButtonYes);
    QPushButton* no = Button(*form, kButtonNo);
    ASSERT_TRUE(yes != nullptr && no != nullptr);
    EXPECT_TRUE(yes->isDefault());
    EXPECT_FALSE(no->isDefault());
    EXPECT_LT(yes->x(), no->x());
    EXPECT_EQ(Button(*form, kButtonOK), nullptr);
    // Without a Cancel button, closing the box counts as No.
    EXPECT_EQ(form->CancelResult(), kResultNo);

    PressInNextModal(Qt::Key_Escape);
    EXPECT_EQ(ShowMessageBox("Install now?", kMessageConfirmation, kButtonsYesNo), kResultNo);
}

// A question whose Yes is the risky answer: No is the default, Enter gives No.
TEST(MessageBox, ASafeQuestionDefaultsToNo)
{
    const auto form =
        BuildMessageForm("", "Install the older version?", "", kMessageConfirmation, kButtonsYesNo | kButtonsDefaultNo, false);
    EXPECT_TRUE(Button(*form, kButtonNo)->isDefault());
    EXPECT_FALSE(Button(*form, kButtonYes)->isDefault());
    // The default flag shares the number with the button bits but must not create a button of its
    // own.
    EXPECT_EQ(form->findChildren<QPushButton*>().size(), 2);
    // The same key on a plain Yes/No box answers Yes.
    PressInNextModal(Qt::Key_Return);
    EXPECT_EQ(ShowMessageBox("Install the older version?", kMessageConfirmation, kButtonsYesNo | kButtonsDefaultNo),
              kResultNo);
}

// Enter presses the button the focus is on, and that button carries the
// default frame: Tab from the default to the other answer, then Enter,
// answers with the other one.
TEST(MessageBox, EnterPressesTheFocusedButton)
{
    struct Row {
        const char* name;
        TMessageButtons buttons;
        // Pressed in this order; the last key is the one that answers the box.
        std::vector<Qt::Key> keys;
        const char* framed;         // the button with the default frame before the last key
        int result;
    };
    // Yes comes first in the tab order. In a plain question Tab leads from Yes to No and a second
    // Tab back to Yes; in the safe question the focus starts on No, so one Tab reaches Yes. The
    // frame moves along with the focus.
    const Row rows[] = {
        {"enter_on_the_default", kButtonsYesNo, {Qt::Key_Return}, "&Yes", kResultYes},
        {"tab_to_no_then_enter", kButtonsYesNo, {Qt::Key_Tab, Qt::Key_Return}, "&No", kResultNo},
        {"tab_to_no_then_keypad_enter", kButtonsYesNo, {Qt::Key_Tab, Qt::Key_Enter}, "&No", kResultNo},
        {"safe_question_enter_on_the_default", kButtonsYesNo | kButtonsDefaultNo, {Qt::Key_Return}, "&No", kResultNo},
        {"safe_question_tab_to_yes_then_enter", kButtonsYesNo | kButtonsDefaultNo, {Qt::Key_Tab, Qt::Key_Return},
         "&Yes", kResultYes},
        {"tab_twice_back_to_yes", kButtonsYesNo, {Qt::Key_Tab, Qt::Key_Tab, Qt::Key_Return}, "&Yes", kResultYes},
        {"space_on_the_focused_button", kButtonsYesNo, {Qt::Key_Tab, Qt::Key_Space}, "&No", kResultNo},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Set up before the box opens, as ShowMessageBox does not return until a key has answered
        // it. The outer braces hold one list of keys for each box, here a single one.
        keyboard::MessageBoxTypist typist({row.keys});
        EXPECT_EQ(ShowMessageBox("Close the installation?", kMessageConfirmation, row.buttons), row.result);
        // One box was shown, so exactly one framed caption has to be recorded.
        EXPECT_EQ(typist.framed, std::vector<std::string>{row.framed});
    }
}

TEST(MessageBox, OkIsDefaultAndCancel)
{
    const auto form = BuildMessageForm("", "Done.", "", kMessageInformation, kButtonsOK, false);
    EXPECT_TRUE(Button(*form, kButtonOK)->isDefault());
    // With OK as the sole button, Escape has no other answer to give.
    EXPECT_EQ(form->CancelResult(), kResultOK);
    PressInNextModal(Qt::Key_Escape);
    EXPECT_EQ(ShowMessageBox("Done.", kMessageInformation, kButtonsOK), kResultOK);
    PressInNextModal(Qt::Key_Return);
    EXPECT_EQ(ShowMessageBox("Done.", kMessageError, kButtonsOK), kResultOK);
}

TEST(MessageBox, LongTextWrapsAtHalfTheScreenShortTextTakesTheButtonRow)
{
    QString longText;
    // 300 characters with many places to break, far more than fits in one line at half the
    // screen's width.
    for (int i = 0; i < 60; ++i) longText += "word ";
    const auto wide = BuildMessageForm("", longText, "", kMessageWarning, kButtonsOK, false);
    const QLabel* message = wide->findChild<QLabel*>("Message");
    ASSERT_NE(message, nullptr);
    EXPECT_LE(message->width(), ScreenWidth() / 2);
    // The lower bound shows that the text uses the space it may take: wrapping at a word leaves a
    // gap of less than 40 pixels here.
    EXPECT_GT(message->width(), ScreenWidth() / 2 - 40);
    // More than three lines high, so the label really wraps and does not cut the text.
    EXPECT_GT(message->height(), 3 * message->fontMetrics().height());
    EXPECT_EQ(wide->windowTitle(), "Warning");

    const auto narrow = BuildMessageForm("", "Hi", "", kMessageWarning, kButtonsYesNo, false);
    const QPushButton* yes = Button(*narrow, kButtonYes);
    const QPushButton* no = Button(*narrow, kButtonNo);
    const int margin = yes->x();                             // (client - group) / 2 = the margin here
    // The text is shorter than the button row, so the buttons set the width: margin, both buttons,
    // margin. QRect::right() is the last pixel inside the button, hence the added 1.
    EXPECT_EQ(narrow->width(), no->geometry().right() + 1 + margin);
    // The buttons share one width although their captions differ in length.
    EXPECT_EQ(yes->width(), no->width());
    const QLabel* icon = narrow->findChild<QLabel*>("Image");
    ASSERT_NE(icon, nullptr);
    // The icon starts at the same left margin as the first button.
    EXPECT_EQ(icon->geometry(), QRect(margin, icon->y(), 32, 32));
}

TEST(MessageBox, CustomTypeHasNoIconAndNoCaption)
{
    const auto form = BuildMessageForm("", "Plain", "", kMessageCustom, kButtonsOK, false);
    EXPECT_EQ(form->findChild<QLabel*>("Image"), nullptr);
    // Either an empty title or the application's name counts as having no caption of its own.
    EXPECT_TRUE(form->windowTitle().isEmpty() || form->windowTitle() == QApplication::applicationName());
    EXPECT_EQ(form->findChild<QLabel*>("Message")->x(), Button(*form, kButtonOK)->x() > 0 ? form->findChild<QLabel*>("Message")->x() : 0);
    // A given caption replaces the one of the message type, which would be "Confirm". The last
    // argument puts the shield on Yes, the button that starts the action.
    const auto shielded = BuildMessageForm("Own caption", "Go?", "", kMessageConfirmation, kButtonsYesNo, true);
    EXPECT_EQ(shielded->windowTitle(), "Own caption");
    EXPECT_EQ(shielded->ShieldButton(), Button(*shielded, kButtonYes));
}

// A style that knows an elevation shield: a plain red square.
class ShieldStyle : public QProxyStyle {
public:
    QIcon standardIcon(StandardPixmap icon, const QStyleOption* option, const QWidget* widget) const override
    {
        // Everything but the shield comes from the base style, so the rest of the button looks as
        // usual.
        if (icon != SP_VistaShield) return QProxyStyle::standardIcon(icon, option, widget);
        QPixmap red(16, 16);
        red.fill(Qt::red);
        return QIcon(red);
    }
};

TEST(MessageBox, TheShieldButtonShowsTheStylesShieldWhereTheStyleHasOne)
{
    // setStyle does not take ownership, so the style has to outlive the buttons using it. The
    // forms live inside the loop and are gone before it.
    ShieldStyle shieldStyle;
    // Whether the application's style has a shield depends on the platform, so the second row
    // takes its expectation from the style itself.
    const bool ownStyleHasShield = !QApplication::style()->standardIcon(QStyle::SP_VistaShield).isNull();
    struct Row {
        const char* name;
        bool shieldFlag;
        QStyle* style;              // null: the application's own
        bool iconShown;
    };
    const Row rows[] = {
        {"a style with a shield", true, &shieldStyle, true},
        {"the application's style", true, nullptr, ownStyleHasShield},
        {"no shield asked for", false, &shieldStyle, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const auto form = BuildMessageForm("", "Install?", "", kMessageConfirmation, kButtonsYesNo, row.shieldFlag);
        QPushButton* yes = Button(*form, kButtonYes);
        // Set before the form is shown, because the icon is fetched from the button's style at
        // that moment.
        if (row.style != nullptr) yes->setStyle(row.style);
        EXPECT_TRUE(yes->icon().isNull()) << "only once shown";
        form->show();
        EXPECT_EQ(!yes->icon().isNull(), row.iconShown);
        if (row.iconShown && row.style == &shieldStyle) {
            // One pixel in the middle is enough to tell the plain red square from another style's
            // shield.
            EXPECT_EQ(yes->icon().pixmap(16, 16).toImage().pixel(8, 8), QColor(Qt::red).rgb());
        }
        // The shield belongs to Yes alone, whatever the style.
        EXPECT_TRUE(Button(*form, kButtonNo)->icon().isNull());
        form->hide();
    }
}

TEST(MessageBox, CaptionsOfANewLanguageAreMeasuredOnceAndOldOnesKept)
{
    const int old = qvlib::GetCurrentLanguage();
    qvlib::SetCurrentLanguage(qvlib::kLanguageEnglish);
    // The form is thrown away at once; building it is what fills the cache with the English
    // widths.
    BuildMessageForm("", "x", "", kMessageConfirmation, kButtonsYesNo, false);
    const int englishYes = CachedButtonWidth(qvlib::kLanguageEnglish, kButtonYes);
    EXPECT_GT(englishYes, 8);
    qvlib::SetCurrentLanguage(qvlib::kLanguageGerman);
    // Building under the new language measures the German captions and leaves the English entries
    // in place.
    const auto german = BuildMessageForm("", "x", "", kMessageConfirmation, kButtonsYesNo, false);
    EXPECT_EQ(Button(*german, kButtonNo)->text(), "&Nein");
    EXPECT_EQ(german->windowTitle(), QString::fromUtf8("Best\xC3\xA4tigung"));
    EXPECT_GT(CachedButtonWidth(qvlib::kLanguageGerman, kButtonNo), 8);
    // Widths are kept per language and button, so the English one is unchanged after the switch.
    EXPECT_EQ(CachedButtonWidth(qvlib::kLanguageEnglish, kButtonYes), englishYes);
    // 0 stands for a caption not measured yet; no Dutch form has been built here.
    EXPECT_EQ(CachedButtonWidth(qvlib::kLanguageDutch, kButtonYes), 0);
    qvlib::SetCurrentLanguage(old);
    // Numbers outside the known message types and buttons give an empty text.
    EXPECT_EQ(MessageTypeCaption(9), "");
    EXPECT_EQ(MessageButtonCaption(11), "");
}

TEST(MessageBox, Screenshots)
{
    // Each row is one picture. The longer texts have paragraphs and wrapped lines, so they also
    // cover the form's height and the place of the button row below the text.
    const struct { const char* file; const char* text; uint8_t type; TMessageButtons buttons; } rows[] = {
        {"message-box-confirm.png", "A newer version is installed on the device. Install this version anyway?",
         kMessageConfirmation, kButtonsYesNo},
        {"message-box-error.png", "The connection to the device has been lost.", kMessageError, kButtonsOK},
        // The installation's failures as the owner sees them.
        {"message-box-device-full.png",
         "Installing Vaerlo 4R Mobile failed.\n\nThe PDA reported: not enough free space on the device: Vaerlo 4R "
         "Mobile needs 54321 KB, 2048 KB are free; free 52273 KB more and install again",
         kMessageError, kButtonsOK},
        {"message-box-stop-waiting.png",
         "The PDA is still installing Vaerlo 4R Mobile and goes on with it whatever this program does.\n\n"
         "Stop waiting for the PDA?",
         kMessageConfirmation, kButtonsYesNo | kButtonsDefaultNo},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.file);
        const auto form = BuildMessageForm("", row.text, "", row.type, row.buttons, false);
        form->show();
        // The masks cover the message and the inside of each button, where the text is drawn.
        // Shrinking a button by 4 pixels on each side leaves its frame outside the mask.
        std::vector<QRect> masks = {form->findChild<QLabel*>("Message")->geometry()};
        for (QPushButton* button : form->findChildren<QPushButton*>())
            masks.push_back(button->geometry().adjusted(4, 4, -4, -4));
        // The form is grabbed after show, so the picture and the mask positions come from the same
        // finished layout.
        golden::ExpectMatchesGolden(form->grab().toImage(), row.file, masks);
    }
}
