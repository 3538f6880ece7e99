/*
 * Drives the installer's wizard frame and its five pages on a real Qt form and holds geometry,
 * captions, button states, texts and pictures to literal expectations. TestWizard plays the owner
 * that the pages ask for names, versions and device data; a test changes that data, calls
 * ShowPage, which makes a page the frame's active one, and then reads the widgets or clicks the
 * frame's buttons. Every test builds its own wizard, so pages and buttons start fresh. The
 * language and the terminating flag outlive a wizard, so the tests that change them put them back.
 */
#include "desktop-installer/Installer/QvAppInit.h"
#include "desktop-installer/Installer/QvUtils.h"
#include "desktop-installer/Installer/TAnimation.h"
#include "desktop-installer/Installer/TPageFinish.h"
#include "desktop-installer/Installer/TPageInstall.h"
#include "desktop-installer/Installer/TPageProgress.h"
#include "desktop-installer/Installer/TPageSelectType.h"
#include "desktop-installer/Installer/TPageWelcome.h"
#include "desktop-installer/Installer/TStandardWizard.h"
#include "desktop-installer/Installer/TWizardPageOwner.h"
#include "desktop-installer/QvLib/QvLibLanguages.h"

#include "GoldenImage.h"
#include "KeyboardInput.h"

#include <QFrame>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <string_view>
#include <vector>

#include <memory>

using namespace setup;

namespace {

// The installer wizard's part that the pages see, with the five pages, on
// a 580 x 400 form.
class TestWizard : public TWizardPageOwner {
public:
    // The frame comes before the pages because each page takes a reference to it. The pages also
    // take this object while it is still being built; that works because the data members with
    // initializers, such as updateCheckOk, are set before this body runs.
    TestWizard()
    {
        m_form.setFixedSize(580, 400);
        QFont font("DejaVu Sans");
        // A size in pixels, unlike one in points, does not change with the resolution of the
        // screen, so texts measure the same on different displays.
        font.setPixelSize(11);
        m_form.setFont(font);
        m_wizard = new TStandardWizard(m_form);
        // A plain label in the header band that receives what the pages pass to SetHeaderSubtitle,
        // so that a test can read it back through Subtitle.
        m_subtitle = new QLabel(&m_wizard->HeaderBand());
        m_subtitle->setGeometry(20, 33, 400, 16);
        m_wizard->SetButtonCaption(TCustomWizard::kButtonCancel, CloseCaption());
        m_wizard->SetButtonCaption(TCustomWizard::kButtonBack, BackCaption());
        m_wizard->SetButtonCaption(TCustomWizard::kButtonNext, NextCaption());
        welcome = std::make_unique<TPageWelcome>(*m_wizard, *this);
        selectType = std::make_unique<TPageSelectType>(*m_wizard, *this);
        progress = std::make_unique<TPageProgress>(*m_wizard, *this);
        install = std::make_unique<TPageInstall>(*m_wizard, *this);
        finish = std::make_unique<TPageFinish>(*m_wizard, *this);
        // Qt reports a widget as visible only when its ancestors are shown too, and the screenshot
        // test picks its labels and buttons by isVisible.
        m_form.show();
    }
    // Detaches the active page before the members go. The form is declared after the pages, so it
    // is destroyed before them; a page that was still its descendant would be deleted with it and
    // then a second time by its unique_ptr.
    ~TestWizard() override { m_wizard->SetActivePage(nullptr); }
    TestWizard(const TestWizard&) = delete;
    TestWizard& operator=(const TestWizard&) = delete;

    TCustomWizard& Frame() override { return *m_wizard; }
    TStandardWizard& Wizard() { return *m_wizard; }
    QWidget& Form() { return m_form; }
    QString ProductName() const override { return "Vaerlo 4R Mobile"; }
    QString TitleText() const override { return "Vaerlo 4R Mobile (4.0.7.0)"; }
    double ReleaseDate() const override { return 39889.0; }        // 2009-03-17
    uint32_t PackageVersion() const override { return 0x04000700; }
    // A reference to the public member, so a test can change `device` and show a page again
    // without building a new wizard.
    const TInstalledAppInfo& DeviceInfo() const override { return device; }
    bool UpdateCheckOk() const override { return updateCheckOk; }
    QString BackCaption() const override { return "< Back"; }
    QString NextCaption() const override { return "Next >"; }
    QString CloseCaption() const override { return "&Close"; }
    void SetHeaderSubtitle(const QString& text) override { m_subtitle->setText(text); }
    QString Subtitle() const { return m_subtitle->text(); }
    void ShowPage(TWizardPageKind kind) override { m_wizard->SetActivePage(Page(kind)); }

    // A kind outside the five gives nullptr, which ShowPage hands to SetActivePage as "no page".
    TWizardPage* Page(TWizardPageKind kind) const
    {
        switch (kind) {
        case TWizardPageKind::Welcome: return welcome.get();
        case TWizardPageKind::SelectType: return selectType.get();
        case TWizardPageKind::Progress: return progress.get();
        case TWizardPageKind::Install: return install.get();
        case TWizardPageKind::Finish: return finish.get();
        }
        return nullptr;
    }

    TInstalledAppInfo device;
    bool updateCheckOk = true;
    std::unique_ptr<TPageWelcome> welcome;
    std::unique_ptr<TPageSelectType> selectType;
    std::unique_ptr<TPageProgress> progress;
    std::unique_ptr<TPageInstall> install;
    std::unique_ptr<TPageFinish> finish;

private:
    QWidget m_form;
    TStandardWizard* m_wizard = nullptr;        // child of the form
    QLabel* m_subtitle = nullptr;
};

// Runs `act` as the first event of the application's own event loop, which
// ends when it returns.
void RunInEventLoop(const std::function<void()>& act)
{
    // The zero timer fires only once the loop is running. Capturing `act` by reference holds
    // because this function is still inside exec() when the timer calls it.
    QTimer::singleShot(0, [&act] {
        act();
        // Exit affects only a loop that is already running, hence the call from inside it. A
        // failed ASSERT within `act` returns from `act` alone, so this line is still reached and
        // the loop ends.
        QCoreApplication::exit(0);
    });
    QApplication::exec();
}

// A button as the state table shows it: "-" hidden, else caption and
// "(off)" when disabled.
std::string ButtonState(TCustomWizard& frame, int index)
{
    // Takes the button in use, which is the replacement after SetCustomButtons. The index must be
    // 0 to 2, since GetButton gives nullptr for others and the result is used at once.
    QAbstractButton* button = frame.GetButton(index);
    // isHidden looks at the button's own flag and not at its ancestors, so the answer does not
    // depend on whether the form is on screen.
    if (button->isHidden()) return "-";
    return button->text().toStdString() + (button->isEnabled() ? "" : " (off)");
}

} // namespace

TEST(TStandardWizard, BandsAndButtonsKeepTheirPlaces)
{
    TestWizard test;
    TStandardWizard& wizard = test.Wizard();
    EXPECT_EQ(wizard.geometry(), QRect(0, 0, 580, 400));
    EXPECT_EQ(wizard.HeaderBand().geometry(), QRect(0, 0, 580, 60));
    EXPECT_EQ(wizard.ButtonBand().geometry(), QRect(0, 360, 580, 40));
    // Button positions are relative to the button band, not to the form: y is 7 here, while on the
    // form the button starts at 360 + 7 = 367.
    EXPECT_EQ(wizard.OwnButton(TCustomWizard::kButtonBack).geometry(), QRect(230, 7, 100, 25));
    EXPECT_EQ(wizard.OwnButton(TCustomWizard::kButtonNext).geometry(), QRect(340, 7, 100, 25));
    EXPECT_EQ(wizard.OwnButton(TCustomWizard::kButtonCancel).geometry(), QRect(470, 7, 100, 25));
    test.ShowPage(TWizardPageKind::Welcome);
    // The page fills what the bands leave: 400 - 60 - 40 = 300 pixels high, starting below the
    // header.
    EXPECT_EQ(test.welcome->geometry(), QRect(0, 60, 580, 300));
    test.Form().setFixedSize(680, 450);             // anchored right
    // The form grew by 100 pixels, so x goes from 470 to 570 and the gap of 10 to the right edge
    // stays: 680 - 570 - 100. The page grows both ways, its height to 450 - 60 - 40 = 350.
    EXPECT_EQ(wizard.OwnButton(TCustomWizard::kButtonCancel).geometry(), QRect(570, 7, 100, 25));
    EXPECT_EQ(test.welcome->geometry(), QRect(0, 60, 680, 350));
}

TEST(TCustomWizard, PagesAttachOneAtATime)
{
    TestWizard test;
    TCustomWizard& wizard = test.Frame();
    std::vector<std::string> calls;
    TWizardPage page(wizard);
    // The four callbacks write into one list, so the final comparison checks their order as well
    // as their number.
    page.OnShow = [&](TWizardPage&) { calls.push_back("show"); };
    page.OnHide = [&](TWizardPage&) { calls.push_back("hide"); };
    page.OnNext = [&](TWizardPage&) { calls.push_back("next"); };
    page.OnBack = [&](TWizardPage&) { calls.push_back("back"); };
    wizard.OwnButton(TCustomWizard::kButtonNext).click();      // no page: nothing
    wizard.OwnButton(TCustomWizard::kButtonBack).click();
    EXPECT_TRUE(calls.empty());
    wizard.SetActivePage(&page);
    EXPECT_EQ(page.parentWidget(), &wizard);
    wizard.SetActivePage(&page);                    // again: hidden, then shown once more
    wizard.OwnButton(TCustomWizard::kButtonNext).click();
    wizard.OwnButton(TCustomWizard::kButtonBack).click();
    // Detaches the page while both are alive: it is a local declared after the wizard and so is
    // destroyed first.
    wizard.SetActivePage(nullptr);
    EXPECT_EQ(page.parentWidget(), nullptr);
    // The first activation gives "show", the repeated one "hide" and "show", the two clicks "next"
    // and "back", and the detaching the last "hide". The clicks made before a page was active
    // leave no entry.
    EXPECT_EQ(calls, (std::vector<std::string>{"show", "hide", "show", "next", "back", "hide"}));
}

TEST(TCustomWizard, CanCloseAsksTheCallbackThenEndsTheApplication)
{
    TestWizard test;
    TCustomWizard& wizard = test.Frame();
    // The flag belongs to the whole process, so it is cleared before the first check, whatever an
    // earlier test left in it.
    ResetApplicationTerminating();
    // A refusing callback: the click on Cancel asks it, and the flag has to stay down.
    wizard.SetCloseQuery([](TCustomWizard&, bool& allow) { allow = false; });
    wizard.OwnButton(TCustomWizard::kButtonCancel).click();
    EXPECT_FALSE(ApplicationTerminating());
    // With no callback there is nobody to refuse, so CanClose agrees and raises the flag itself.
    wizard.SetCloseQuery(nullptr);
    EXPECT_TRUE(wizard.CanClose());
    EXPECT_TRUE(ApplicationTerminating());
    // Lowered again, or later tests in this process would start with an application that counts as
    // ending.
    ResetApplicationTerminating();
}

TEST(TCustomWizard, OtherIndicesAreIgnoredAndReplacementsFollow)
{
    TestWizard test;
    TCustomWizard& wizard = test.Frame();
    // 3 and -1 lie just outside the valid indices 0 to 2. The setters below must accept such an
    // index without effect.
    EXPECT_EQ(wizard.GetButton(3), nullptr);
    EXPECT_EQ(wizard.GetButton(-1), nullptr);
    wizard.SetButtonCaption(3, "x");
    wizard.SetButtonEnabled(7, false);
    wizard.SetButtonVisible(-1, false);
    wizard.SetDefaultButton(5, true);
    // No page has been shown yet, so no button is the default one, and SetDefaultButton(5, true)
    // must not have made one so.
    for (int index = 0; index < 3; ++index) EXPECT_FALSE(wizard.OwnButton(index).isDefault());

    QPushButton cancel, next, back;
    // The replacements are passed in the order Cancel, Next, Back. From here GetButton returns
    // them, while OwnButton still returns the built-in buttons, which are hidden.
    test.Wizard().SetCustomButtons(&cancel, &next, &back);
    EXPECT_EQ(wizard.GetButton(TCustomWizard::kButtonNext), &next);
    EXPECT_TRUE(wizard.OwnButton(TCustomWizard::kButtonNext).isHidden());
    // The replacement was never given a place of its own; it takes over the rectangle of the
    // built-in Next button.
    EXPECT_EQ(next.geometry(), QRect(340, 7, 100, 25));
    wizard.SetButtonCaption(TCustomWizard::kButtonNext, "Go");
    // Focusing a button also makes it the default one, which is why isDefault is checked below
    // although SetDefaultButton is not called for it.
    wizard.FocusButton(TCustomWizard::kButtonNext);
    EXPECT_EQ(next.text(), "Go");
    EXPECT_TRUE(next.isDefault());
    EXPECT_FALSE(cancel.isDefault());
}

// Enter on a page means Next while Next is enabled, wherever the focus went
// on the page (a choice, by the keyboard or a click); on a button, Enter
// presses that button. The default frame shows what Enter presses.
TEST(TCustomWizard, EnterOnAPageMeansNextAndOnAButtonThatButton)
{
    enum class Step { Tab, BackTab, Down, ClickInstall, ClickUpdate, Enter };
    struct Row {
        const char* name;
        std::vector<Step> steps;            // on the choice page, the focus on Next
        const char* framed;                 // the button with the default frame before Enter
        const char* pressed;                // "next", "back" or "close"
    };
    // From Next, one Tab reaches Close, a second one reaches the choices, and Shift+Tab goes to
    // Back. In "tab_tab_down_enter" the frame is therefore on Close for a moment and must be back
    // on Next once the focus is on a choice.
    const Row rows[] = {
        {"enter_on_next", {Step::Enter}, "Next >", "next"},
        {"tab_tab_down_enter", {Step::Tab, Step::Tab, Step::Down, Step::Enter}, "Next >", "next"},
        {"click_on_a_choice_then_enter", {Step::ClickUpdate, Step::Enter}, "Next >", "next"},
        {"click_on_the_checked_choice_then_enter", {Step::ClickInstall, Step::Enter}, "Next >", "next"},
        {"tab_to_close_then_enter", {Step::Tab, Step::Enter}, "&Close", "close"},
        {"back_tab_to_back_then_enter", {Step::BackTab, Step::Enter}, "< Back", "back"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TestWizard test;
        test.device.onlineVersion = 0x04000800;          // the update choice can be chosen
        std::string pressed;
        // Appends instead of assigning, so an Enter that is handled twice would show as "nextnext"
        // and fail.
        test.selectType->OnNext = [&pressed](TWizardPage&) { pressed += "next"; };
        // Records the request and refuses it, so that Enter on Close does not end the application
        // in the middle of the table.
        test.Frame().SetCloseQuery([&pressed](TCustomWizard&, bool& allow) {
            pressed += "close";
            allow = false;
        });
        std::string framed;
        RunInEventLoop([&] {
            test.ShowPage(TWizardPageKind::SelectType);
            // Keys go to QApplication::focusWidget(), which is null as long as none of the
            // application's windows has the focus.
            ASSERT_TRUE(keyboard::WaitForFocusIn(test.Form()));
            for (const Step step : row.steps) {
                // Read again for each step, because Tab and the clicks may have moved the focus
                // since the last one.
                QWidget* focus = QApplication::focusWidget();
                switch (step) {
                case Step::Tab: QTest::keyClick(focus, Qt::Key_Tab); break;
                // Qt reports Shift+Tab as a key of its own, Key_Backtab, with the shift modifier
                // still set.
                case Step::BackTab: QTest::keyClick(focus, Qt::Key_Backtab, Qt::ShiftModifier); break;
                case Step::Down: QTest::keyClick(focus, Qt::Key_Down); break;
                case Step::ClickInstall: QTest::mouseClick(test.selectType->RadioInstall(), Qt::LeftButton); break;
                case Step::ClickUpdate: QTest::mouseClick(test.selectType->RadioUpdate(), Qt::LeftButton); break;
                case Step::Enter:
                    // Taken before the key is sent, since Enter on Back changes the page and with
                    // it the default button.
                    framed = keyboard::FramedButtons(test.Form());
                    QTest::keyClick(focus, Qt::Key_Return);
                    break;
                }
            }
        });
        EXPECT_EQ(framed, row.framed);
        // Back has no recording callback here; it is recognized by the welcome page being active,
        // and the empty string shows that neither Next nor Close was triggered as well.
        if (std::string_view(row.pressed) == "back") {
            EXPECT_EQ(test.Frame().ActivePage(), test.welcome.get());
            EXPECT_EQ(pressed, "");
        } else {
            EXPECT_EQ(pressed, row.pressed);
        }
    }
}

TEST(WizardPages, ButtonStateTable)
{
    const struct {
        TWizardPageKind page;
        const char* subtitle;       // nullptr: unchanged
        const char* back;
        const char* next;
        const char* cancel;
        // The index of the one button that must be the default after the page is shown; the other
        // two must not be.
        int focus;
    } rows[] = {
        {TWizardPageKind::Welcome, "", "-", "Next >", "&Close", TCustomWizard::kButtonNext},
        {TWizardPageKind::SelectType, "Choose an installation type", "< Back", "Next >", "&Close", TCustomWizard::kButtonNext},
        {TWizardPageKind::Progress, nullptr, "< Back (off)", "Next > (off)", "Cancel", TCustomWizard::kButtonCancel},
        {TWizardPageKind::Install, "Installing", "-", "-", "Cancel", TCustomWizard::kButtonCancel},
        {TWizardPageKind::Finish, "Done", "-", "-", "&Close", TCustomWizard::kButtonCancel},
    };
    // One wizard goes through all rows, so each page must also undo what the one before it set:
    // Progress disables Back and Next, and Finish has to turn "Cancel" into "&Close" again.
    TestWizard test;
    for (const auto& row : rows) {
        SCOPED_TRACE(static_cast<int>(row.page));
        // A marker that tells "left alone" from "cleared": Progress must leave "before" standing,
        // while Welcome must replace it with an empty text.
        test.SetHeaderSubtitle("before");
        test.ShowPage(row.page);
        EXPECT_EQ(test.Subtitle().toStdString(), row.subtitle != nullptr ? row.subtitle : "before");
        EXPECT_EQ(ButtonState(test.Frame(), TCustomWizard::kButtonBack), row.back);
        EXPECT_EQ(ButtonState(test.Frame(), TCustomWizard::kButtonNext), row.next);
        EXPECT_EQ(ButtonState(test.Frame(), TCustomWizard::kButtonCancel), row.cancel);
        for (int index = 0; index < 3; ++index)
            EXPECT_EQ(test.Frame().OwnButton(index).isDefault(), index == row.focus) << index;
    }
}

TEST(WizardPages, SelectTypeTextsFollowTheDeviceAndTheUpdateCheck)
{
    const struct {
        const char* name;
        TInstalledAppInfo device;
        bool checkOk;
        const char* info;
        const char* update;
        bool updateEnabled;
    } rows[] = {
        {"not_installed", {false, "", 0, 0}, true,
         "Vaerlo 4R Mobile (4.0.7.0) is currently not installed on your PDA. What would you like to do?",
         "No update available.", false},
        {"installed_with_version", {true, "\\Program Files\\Vaerlo 4R Mobile\\", 0x04000600, 0x04000800}, true,
         "Vaerlo 4R Mobile (v4.0.6.0) was found on your PDA. What would you like to do?",
         "I want to download and install the update (v4.0.8.0) on my PDA.", true},
        {"version_unknown", {true, "\\x\\", 0, 0x04000700}, true,
         "Vaerlo 4R Mobile was found on your PDA, but setup was unable to determine it's version. What would you like to do?",
         "No update available.", false},
        {"check_failed", {true, "\\x\\", 0x04000700, 0x05000000}, false,
         "Vaerlo 4R Mobile (v4.0.7.0) was found on your PDA. What would you like to do?",
         "It is unknown if there is an update available.", false},
    };
    TestWizard test;
    // Checked before any page is shown: this caption depends only on the product title and is
    // there from construction.
    EXPECT_EQ(test.selectType->RadioInstall()->text(), "I want to install Vaerlo 4R Mobile (4.0.7.0) on my PDA.");
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        test.device = row.device;
        test.updateCheckOk = row.checkOk;
        // From the second row on the page is already active. Activating it again hides and shows
        // it, and that is when it must pick up the new device data.
        test.ShowPage(TWizardPageKind::SelectType);
        EXPECT_EQ(test.selectType->LabelInfo()->text().toStdString(), row.info);
        EXPECT_EQ(test.selectType->RadioUpdate()->text().toStdString(), row.update);
        EXPECT_EQ(test.selectType->RadioUpdate()->isEnabled(), row.updateEnabled);
    }
}

TEST(WizardPages, NextAndBackMoveBetweenPages)
{
    TestWizard test;
    int checks = 0;
    // The callback runs after the frame has switched pages, so work started from it can report to
    // the progress page at once.
    test.welcome->OnNext = [&](TWizardPage&) {
        EXPECT_EQ(test.Frame().ActivePage(), test.progress.get());     // the progress page is already up
        ++checks;
    };
    int backs = 0;
    test.selectType->OnBack = [&](TWizardPage&) { ++backs; };
    test.ShowPage(TWizardPageKind::Welcome);
    test.Frame().OwnButton(TCustomWizard::kButtonNext).click();
    EXPECT_EQ(checks, 1);
    // Shown directly, because the progress page disables Back and Next and click() does nothing on
    // a disabled button.
    test.ShowPage(TWizardPageKind::SelectType);
    test.Frame().OwnButton(TCustomWizard::kButtonBack).click();
    EXPECT_EQ(test.Frame().ActivePage(), test.welcome.get());
    EXPECT_EQ(backs, 0);                            // no handler on the way back
    // Welcome must work again after the way back: this second click runs its callback once more,
    // from 1 to 2.
    test.Frame().OwnButton(TCustomWizard::kButtonNext).click();
    EXPECT_EQ(checks, 2);
}

TEST(WizardPages, ProgressBarOnlyWithAMaximumAndTheInstallAnimationRuns)
{
    TestWizard test;
    test.ShowPage(TWizardPageKind::Progress);
    // A maximum of 0 means that the extent is unknown, so the bar is hidden; 2 of 3 below brings
    // it back.
    test.progress->SetProgress(0, 0);
    EXPECT_TRUE(test.progress->ProgressBar()->isHidden());
    test.progress->SetProgress(2, 3);
    EXPECT_FALSE(test.progress->ProgressBar()->isHidden());
    EXPECT_EQ(test.progress->ProgressBar()->value(), 2);
    test.progress->SetStatus("Checking the device...");
    EXPECT_EQ(test.progress->LabelStatus()->text(), "Checking the device...");
    test.ShowPage(TWizardPageKind::Install);
    // The animation follows its page: running while Install is shown, stopped as soon as Finish
    // replaces it.
    EXPECT_TRUE(test.install->Animation()->Active());
    test.ShowPage(TWizardPageKind::Finish);
    EXPECT_FALSE(test.install->Animation()->Active());
    // No result has been set yet, and the page then words it as uncertain rather than as a
    // success.
    EXPECT_EQ(test.finish->LabelStatus()->text(), "Vaerlo 4R Mobile may not be successfully installed to your PDA.");
    test.finish->SetResult(TFinishResult::Installed);
    test.ShowPage(TWizardPageKind::Finish);
    EXPECT_EQ(test.finish->LabelStatus()->text(), "Vaerlo 4R Mobile was successfully installed to your PDA.");
}

// The finish page says what is known: "may not" only when it is not known,
// "was not installed" when it is certain, and the cause below it.
TEST(WizardPages, FinishPageSaysWhatIsKnown)
{
    const struct {
        TFinishResult result;
        const char* english;
        // UTF-8 bytes, turned into a QString by fromUtf8 below. The two escapes stand for one
        // letter, and the second ends before the "n" because that is not a hex digit.
        const char* dutch;
    } rows[] = {
        {TFinishResult::Installed, "Vaerlo 4R Mobile was successfully installed to your PDA.",
         "Vaerlo 4R Mobile is succesvol op uw pda ge\xC3\xAFnstalleerd."},
        {TFinishResult::Uncertain, "Vaerlo 4R Mobile may not be successfully installed to your PDA.",
         "Vaerlo 4R Mobile is mogelijk niet succesvol op uw pda ge\xC3\xAFnstalleerd."},
        {TFinishResult::NotInstalled, "Vaerlo 4R Mobile was not installed to your PDA.",
         "Vaerlo 4R Mobile is niet op uw pda ge\xC3\xAFnstalleerd."},
        {TFinishResult::EarlierVersionKept, "Vaerlo 4R Mobile was not installed to your PDA; the earlier version was kept.",
         "Vaerlo 4R Mobile is niet op uw pda ge\xC3\xAFnstalleerd; de eerdere versie is behouden."},
    };
    // The language is shared by the whole process. It is restored at the end, which is reached
    // even after a mismatch because EXPECT does not leave the test.
    const int old = qvlib::GetCurrentLanguage();
    for (const auto& row : rows) {
        SCOPED_TRACE(row.english);
        const QString cause = "The application manager reported: the package is damaged.";
        for (const auto& [language, text] : {std::pair{qvlib::kLanguageEnglish, row.english},
                                             std::pair{qvlib::kLanguageDutch, row.dutch}}) {
            // Set before the wizard is built, since some captions are already made in the
            // constructors and others only when a page is shown.
            qvlib::SetCurrentLanguage(language);
            TestWizard test;
            test.finish->SetResult(row.result, cause);
            test.ShowPage(TWizardPageKind::Finish);
            EXPECT_EQ(test.finish->LabelStatus()->text(), QString::fromUtf8(text));
            // The cause is passed through as given: the same English sentence is expected under
            // the Dutch text.
            EXPECT_EQ(test.finish->LabelReason()->text(), cause);
            EXPECT_EQ(test.finish->Result(), row.result);
        }
    }
    qvlib::SetCurrentLanguage(old);
}

TEST(WizardPages, DutchTexts)
{
    const int old = qvlib::GetCurrentLanguage();
    qvlib::SetCurrentLanguage(qvlib::kLanguageDutch);
    {
        // The wizard lives in its own block, so it is gone before the language changes. Its
        // default device counts as not installed, hence the text expected below.
        TestWizard test;
        test.ShowPage(TWizardPageKind::SelectType);
        EXPECT_EQ(test.Subtitle(), "Kies een installatietype");
        EXPECT_EQ(test.selectType->LabelInfo()->text(),
                  QString::fromUtf8("Vaerlo 4R Mobile (4.0.7.0) is momenteel niet ge\xC3\xAFnstalleerd op uw pda. Wat wilt u doen?"));
        EXPECT_TRUE(test.welcome->LabelCopyright()->text().contains("2009"));
    }
    qvlib::SetCurrentLanguage(qvlib::kLanguageGerman);      // German is empty here: English
    {
        TestWizard test;
        test.ShowPage(TWizardPageKind::Finish);
        EXPECT_EQ(test.Subtitle(), "Done");
    }
    qvlib::SetCurrentLanguage(old);
}

TEST(WizardPages, Screenshots)
{
    const struct {
        TWizardPageKind page;
        const char* file;
    } rows[] = {
        {TWizardPageKind::Welcome, "wizard-welcome.png"},
        {TWizardPageKind::SelectType, "wizard-select-type.png"},
        {TWizardPageKind::Progress, "wizard-progress.png"},
        {TWizardPageKind::Install, "wizard-install.png"},
        {TWizardPageKind::Finish, "wizard-finish.png"},
        {TWizardPageKind::Finish, "wizard-finish-failed.png"},
    };
    TestWizard test;
    test.device = {true, "\\Program Files\\Vaerlo 4R Mobile\\", 0x04000600, 0x04000800};
    // Status and progress are set before their page is shown and must still be there when it
    // appears.
    test.progress->SetStatus("Checking the connection with your PDA...");
    test.progress->SetProgress(1, 3);
    test.finish->SetResult(TFinishResult::Installed);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.file);
        // Finish occurs twice in the table; only the file name tells the failed picture from the
        // successful one.
        test.finish->SetResult(std::string_view(row.file) != "wizard-finish-failed.png" ? TFinishResult::Installed
                                                                                       : TFinishResult::Uncertain);
        test.ShowPage(row.page);
        test.install->Animation()->SetActive(false);        // a still frame for the picture
        QWidget& form = test.Form();
        std::vector<QRect> masks;
        // The masks are in the form's coordinates because the picture is taken of the whole form.
        // findChildren also returns widgets that are not on screen, such as hidden buttons, so
        // both loops skip those.
        for (QLabel* label : form.findChildren<QLabel*>())
            if (label->isVisible()) masks.push_back(QRect(label->mapTo(&form, QPoint(0, 0)), label->size()));
        for (QAbstractButton* button : form.findChildren<QAbstractButton*>()) {
            if (!button->isVisible()) continue;
            // Only the caption is masked. A radio button keeps its first 18 pixels, where the
            // circle is, in the comparison; other buttons keep a border of 4. For Close, 100 x 25
            // at (470, 367), the mask is 92 x 17 at (474, 371).
            const QRect inner = qobject_cast<QRadioButton*>(button) != nullptr ? button->rect().adjusted(18, 0, 0, 0)
                                                                               : button->rect().adjusted(4, 4, -4, -4);
            masks.push_back(QRect(button->mapTo(&form, inner.topLeft()), inner.size()));
        }
        golden::ExpectMatchesGolden(form.grab().toImage(), row.file, masks);
    }
}
