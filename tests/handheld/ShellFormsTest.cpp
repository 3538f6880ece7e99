// The shell's small windows: the splash form, the about box and the progress
// popup: their layout on portrait, landscape and doubled screens, the texts
// of the about box in two languages, the splash form's progress text.
#include "handheld/wnd/AboutForm.h"
#include "handheld/wnd/ProgressPopup.h"
#include "handheld/wnd/SplashForm.h"

#include "QvLibC/Base/QvDateTime.h"
#include "QvLibC/Base/QvLocaleSettings.h"
#include "QvLibC/Base/QvProgramInfo.h"
#include "QvLibC/UI/QvButton.h"
#include "QvLibC/UI/QvGUIFolder.h"
#include "QvLibC/UI/QvImage.h"
#include "QvLibC/UI/QvLabel.h"
#include "QvLibC/UI/QvProgressBar.h"
#include "platform/Display.h"
#include "platform/MessageQueue.h"
#include "platform/Screen.h"
#include "platform/WindowSystem.h"
#include "tests/UI/ToolkitFixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace {

// Expected bounds as left, top, width and height. The last two are sizes, not the right and bottom
// edges, so {5, 192, 210, 15} ends at x 215 and y 207.
struct ShellFormsBounds {
    int32_t left, top, width, height;
};

// All four checks are EXPECTs, so a wrong layout reports each value that differs and not just the
// first.
void ExpectShellFormsBounds(const CControl& control, ShellFormsBounds expected)
{
    EXPECT_EQ(control.Left(), expected.left);
    EXPECT_EQ(control.Top(), expected.top);
    EXPECT_EQ(control.Width(), expected.width);
    EXPECT_EQ(control.Height(), expected.height);
}

// The toolkit with the user's locale records, the interface pictures of
// resources/GUI as the device's "\GUI\" folder, and the program information
// of a build dated 3 March 2009, version 4.0.7.0.
class ShellFormsTest : public ::testing::Test {
protected:
    // The toolkit is made in the initialiser list because the body already needs its device root.
    // A derived fixture passes another screen shape, and the rest of the set-up stays the same.
    explicit ShellFormsTest(ScreenShape shape = {240, 320, 96})
        : m_toolkit(shape, {{StartupSlot::InitLocaleSettings, {&InitLocaleSettings}}})
    {
        // A link and not a copy, so anything a test wrote below this folder would land in the
        // source tree. This overload throws when the link cannot be made, which fails the test
        // before its body runs.
        std::filesystem::create_directory_symlink(std::string(QV_SOURCE_DIR) + "/resources/GUI",
                                                  m_toolkit.Device().Host("GUI"));
        GUIFolder = CStr("\\GUI\\");
        m_info = std::make_unique<CProgramInfo>("", CStr("Vaerlo 4R Mobile"), 0x04000700u, CStr("\\"),
                                                CStr("Vaerlo 4R Mobile"), EncodeDate(2009, 3, 3));
        // The global only borrows the object; m_info owns it.
        GlobalProgramInfo = m_info.get();
    }
    // This body runs before the members are destroyed, so the global pointer is cleared while
    // m_info still holds its object. Folder and language are globals too, and without the reset
    // the Dutch test would change the texts of tests that run after it.
    ~ShellFormsTest() override
    {
        GlobalProgramInfo = nullptr;
        GUIFolder = CStr();
        SetLanguage(LanguageEnglish);
    }

    // Declared before m_info, so it is made first and destroyed last.
    ScopedToolkit m_toolkit;
    std::unique_ptr<CProgramInfo> m_info;
};

TEST_F(ShellFormsTest, SplashFormLayoutOnPortraitAndLandscapeScreens)
{
    CSplashForm splash(CStr("Vaerlo 4R Mobile"), nullptr);
    splash.SetVisible(true);
    PumpQueuedMessages();
    ExpectShellFormsBounds(splash, {10, 50, 220, 220});                     // centred: 160 - 110
    // Children are placed relative to the form. 5 + 210 + 5 fills the width of 220; downwards the
    // picture ends at 188, the text runs from 192 to 207 and the bar from 209 to 215, which leaves
    // 5 below it.
    ExpectShellFormsBounds(*splash.Picture(), {5, 23, 210, 165});
    ExpectShellFormsBounds(*splash.ProgressText(), {5, 192, 210, 15});
    ExpectShellFormsBounds(*splash.ProgressBar(), {5, 209, 210, 6});
    EXPECT_NE(splash.Picture()->Picture(), nullptr);
    EXPECT_EQ(splash.ProgressBar()->Maximum, 100);
    EXPECT_EQ(splash.ProgressBar()->BarColour, 0xC56A31u);

    platform::RotateScreen();                                             // 320 x 240
    PumpQueuedMessages();
    // The width follows the screen, 320 - 2 * 10 = 300, while the height stays 220, so the top is
    // 120 - 110 = 10. The bar below widens with the form to 300 - 10 = 290.
    ExpectShellFormsBounds(splash, {10, 10, 300, 220});
    ExpectShellFormsBounds(*splash.ProgressBar(), {5, 209, 290, 6});
}

TEST_F(ShellFormsTest, SplashProgressTextPaintsAtOnceAndTheSameTextChangesNothing)
{
    CSplashForm splash(CStr("Vaerlo 4R Mobile"), nullptr);
    splash.SetVisible(true);
    PumpQueuedMessages();
    const platform::WindowHandle window = splash.GetWindowHandle();

    // No messages are pumped between this call and the check of the update rectangle, so the
    // painting must happen inside the call itself.
    splash.SetProgressText(CStr("Loading charts"));
    EXPECT_EQ(splash.ProgressText()->Text, "Loading charts");
    EXPECT_TRUE(platform::GetUpdateRect(window).IsEmpty()) << "painted before returning";

    // Something else waits to be painted: the same text again must not paint it.
    splash.Picture()->Invalidate();
    // A repaint here would also paint the waiting picture and leave the update rectangle empty, so
    // a rectangle that is still filled proves that the call painted nothing.
    splash.SetProgressText(CStr("Loading charts"));
    EXPECT_FALSE(platform::GetUpdateRect(window).IsEmpty());
    // An empty text differs from the one shown, so this call does paint, and it takes the
    // picture's waiting area along with it.
    splash.SetProgressText(CStr());
    EXPECT_TRUE(platform::GetUpdateRect(window).IsEmpty());
}

TEST_F(ShellFormsTest, SplashFormWithoutItsPictureStillWorks)
{
    // Changed before the form exists, so that no picture can have been loaded from the real folder
    // by then. The fixture's destructor resets it.
    GUIFolder = CStr("\\nowhere\\");
    CSplashForm splash(CStr("Vaerlo 4R Mobile"), nullptr);
    splash.SetVisible(true);
    splash.SetProgressText(CStr("Scanning"));
    PumpQueuedMessages();
    EXPECT_EQ(splash.Picture()->Picture(), nullptr);
    EXPECT_EQ(splash.ProgressText()->Text, "Scanning");
}

TEST_F(ShellFormsTest, AboutBoxTextsInEnglish)
{
    // The NoModalLoop tag makes the constructor return without running the modal loop, so the
    // texts can be read with no tap to close the box.
    CAboutForm about(nullptr, CAboutForm::NoModalLoop{});
    EXPECT_EQ(about.Caption(), "About");
    EXPECT_EQ(about.VersionHeading()->Text, "Version");
    EXPECT_EQ(about.ProductLine()->Text, "Vaerlo 4R Mobile v4.0.7.0");
    EXPECT_EQ(about.DateLine()->Text, "03 March 2009");
    // Only the year is looked for, and it is that of the build date given in the fixture, not of
    // the day the test runs.
    EXPECT_NE(std::string(about.NoticeLine()->Text.View()).find("2009"), std::string::npos);
    EXPECT_EQ(about.CountryLine()->Text, "The Netherlands");
}

TEST_F(ShellFormsTest, AboutBoxTextsInDutch)
{
    SetAvailableLanguages(7);
    SetLanguage(LanguageDutch);
    CAboutForm about(nullptr, CAboutForm::NoModalLoop{});
    EXPECT_EQ(about.Caption(), "Over");
    EXPECT_EQ(about.VersionHeading()->Text, "Versie");
    EXPECT_EQ(about.CountryLine()->Text, "Nederland");
    // The fixture's destructor resets the language but not the set of available ones, so it is put
    // back here. The checks above are EXPECTs, which do not return, so this line is reached even
    // when a text is wrong.
    SetAvailableLanguages(1);
}

TEST_F(ShellFormsTest, AboutBoxLayoutStacksTheLinesByTheirFontsTextHeights)
{
    CAboutForm about(nullptr, CAboutForm::NoModalLoop{});
    about.SetVisible(true);
    PumpQueuedMessages();
    ExpectShellFormsBounds(about, {10, 65, 220, 180});                      // 160 - 95
    // The button spans the full width and ends at the bottom edge of the box: 150 + 30 = 180.
    ExpectShellFormsBounds(*about.OKButton(), {0, 150, 220, 30});
    // Line heights depend on the fonts, so they are read from the labels and the positions below
    // are built from them. The checks for more than 0 keep collapsed labels from satisfying those
    // sums.
    const int32_t heading = about.VersionHeading()->Height();
    const int32_t normal = about.ProductLine()->Height();
    EXPECT_GT(heading, 0);
    EXPECT_GT(normal, 0);
    EXPECT_EQ(about.VersionHeading()->Top(), 20);
    // Each line starts where the one above it ends. With a heading of 14 and normal lines of 12,
    // for example, the product line is at 34, the date line at 46 and the notice at 34 + 24 + 5 +
    // 14 + 48 + 5 = 130.
    EXPECT_EQ(about.ProductLine()->Top(), 20 + heading);
    EXPECT_EQ(about.DateLine()->Top(), 20 + heading + normal);
    // The address block after a gap of 5, the notice after another.
    EXPECT_EQ(about.NoticeLine()->Top(), 20 + heading + 2 * normal + 5 + heading + 4 * normal + 5);
    EXPECT_EQ(about.NoticeLine()->Height(), heading);
}

// A hidden window that taps a screen point when its message arrives: posted
// before a form whose constructor runs the modal loop, the tap happens once
// that form is on the screen.
constexpr uint32_t kShellFormsTapMessage = 0x8400;

class ShellFormsTapper : public CWindow {
public:
    explicit ShellFormsTapper(platform::PixelPoint at) : CWindow(CStr("tapper"), nullptr), m_at(at) {}
    intptr_t WindowMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) override
    {
        // Messages other than the tap still need the base class's handling.
        if (message != kShellFormsTapMessage) return CWindow::WindowMessage(message, wParam, lParam);
        platform::InjectPen(platform::PenAction::Down, m_at, 1000);
        platform::InjectPen(platform::PenAction::Up, m_at, 1100);
        return 0;
    }

private:
    platform::PixelPoint m_at;
};

TEST_F(ShellFormsTest, TappingOKEndsTheAboutBoxsModalLoop)
{
    // OK lies across the bottom of the box: (10, 65) + (0, 150).
    ShellFormsTapper tapper({120, 230});
    // The point (120, 230) is the middle of the button: 10 + 220 / 2 across, and 65 + 150 + 30 / 2
    // down.
    platform::PostMessage(tapper.GetWindowHandle(), kShellFormsTapMessage, 0, 0);
    // Without the NoModalLoop tag this declaration finishes only when the modal loop has ended, so
    // the result can be read straight after it.
    CAboutForm about(nullptr);
    EXPECT_EQ(about.ModalResult, kModalOK);
}

TEST_F(ShellFormsTest, ProgressPopupStaysHiddenUntilShownAndSitsMidScreen)
{
    CProgressPopup popup(nullptr);
    EXPECT_FALSE(popup.Visible());
    EXPECT_EQ(popup.Caption(), "");
    popup.SetVisible(true);
    PumpQueuedMessages();
    ExpectShellFormsBounds(popup, {10, 140, 220, 36});
    ExpectShellFormsBounds(*popup.ProgressBar(), {5, 24, 210, 6});
    EXPECT_EQ(popup.ProgressBar()->BackgroundColour, 0xEBEBEBu);
}

class ShellFormsDoubleScreenTest : public ShellFormsTest {
protected:
    // Both the pixels and the density are twice those of the default shape, so fixed lengths are
    // expected to come out doubled.
    ShellFormsDoubleScreenTest() : ShellFormsTest({480, 640, 192}) {}
};

TEST_F(ShellFormsDoubleScreenTest, BoxesScaleWithTheScreenAndLinesWithTheirFonts)
{
    CAboutForm about(nullptr, CAboutForm::NoModalLoop{});
    about.SetVisible(true);
    PumpQueuedMessages();
    // Twice the (10, 65, 220, 180) of the single screen. The line heights come from the fonts at
    // this density and need not be exact doubles, so the product line's position is again built
    // from a measured height.
    ExpectShellFormsBounds(about, {20, 130, 440, 360});
    EXPECT_EQ(about.VersionHeading()->Top(), 40);
    EXPECT_EQ(about.ProductLine()->Top(), 40 + about.VersionHeading()->Height());

    CSplashForm splash(CStr("Vaerlo 4R Mobile"), nullptr);
    splash.SetVisible(true);
    PumpQueuedMessages();
    ExpectShellFormsBounds(splash, {20, 100, 440, 440});
    ExpectShellFormsBounds(*splash.ProgressBar(), {10, 418, 420, 12});
    // Runs only when the variable names a directory. It saves two pictures to look at and checks
    // nothing.
    if (const char* dir = std::getenv("QV_SHELL_FORMS_PNG")) {
        splash.SetProgressText(CStr("Loading charts"));
        splash.ProgressBar()->Position = 40;
        splash.ProgressBar()->Invalidate();
        PumpQueuedMessages();
        platform::SaveScreenPng(std::string(dir) + "/splash.png");
        // Hiding the splash form uncovers the about box, which is still visible, and the pump lets
        // it repaint before the second picture is saved.
        splash.SetVisible(false);
        PumpQueuedMessages();
        platform::SaveScreenPng(std::string(dir) + "/about.png");
    }
}

}  // namespace
