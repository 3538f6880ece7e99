/*
 * Checks how the program picks its language and night mode at the start and what it writes to the
 * settings file. The StartUp fixture supplies a private settings folder, a Dutch locale and a
 * chooser callback that records each question and gives a prepared answer. Tests call
 * InitApplication once to learn the settings path, rewrite that file and call it again to see the
 * effect. The current language and the night screen are shared by the whole process, so they are
 * put back afterwards.
 */
#include "desktop-installer/Installer/QvAppInit.h"
#include "desktop-installer/Installer/QvConsts.h"
#include "desktop-installer/Installer/QvLanguage.h"
#include "desktop-installer/QvLib/QvLibApplication.h"
#include "desktop-installer/QvLib/QvLibNightScreen.h"
#include "desktop-installer/QvLib/QvLibLanguages.h"

#include "tests/support/TempDeviceRoot.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

using namespace setup;

namespace {

// The current language for the test's duration.
class ScopedLanguage {
public:
    // The initializer list reads the old language before the body sets the new one.
    explicit ScopedLanguage(int id) : m_old(qvlib::GetCurrentLanguage()) { qvlib::SetCurrentLanguage(id); }
    ~ScopedLanguage() { qvlib::SetCurrentLanguage(m_old); }
    // A copy would restore the old language at its own end, in the middle of the test.
    ScopedLanguage(const ScopedLanguage&) = delete;
    ScopedLanguage& operator=(const ScopedLanguage&) = delete;

private:
    int m_old;
};

// A private settings folder and locale for InitApplication.
class StartUp : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_oldLanguage = qvlib::GetCurrentLanguage();
        setenv("XDG_CONFIG_HOME", m_config.Path().c_str(), 1);
        // Makes Dutch the host language, which the chooser then receives as its preselection.
        setenv("LC_MESSAGES", "nl_NL.UTF-8", 1);
        // The host language comes from LC_ALL first: hidden for the test.
        if (const char* all = std::getenv("LC_ALL")) m_oldLcAll = all;
        unsetenv("LC_ALL");
        // Each of the first four words becomes one byte of the packed version: 4, 0, 7, 0 gives
        // 0x04000700.
        m_params.versionWords = {4, 0, 7, 0, 0, 0};
        // The id comes in as the preselected language and goes out as the answer, so it is
        // recorded before it is overwritten. The lambda may keep this, since m_params is a member
        // of the same fixture.
        m_params.chooseLanguage = [this](int& id, bool& cancelled) {
            ++m_asked;
            m_preselected = id;
            id = m_answer;
            cancelled = m_cancel;
        };
    }
    void TearDown() override
    {
        unsetenv("XDG_CONFIG_HOME");
        unsetenv("LC_MESSAGES");
        // An empty text stands for "was not set", and LC_ALL then stays unset.
        if (!m_oldLcAll.empty()) setenv("LC_ALL", m_oldLcAll.c_str(), 1);
        qvlib::SetCurrentLanguage(m_oldLanguage);
    }
    // Depends on the program's name, so tests call it after a first InitApplication.
    std::string SettingsPath() const { return qvlib::ProgramSettingsPath(qvlib::GetProgInfo()->name); }

    TempDeviceRoot m_config;
    qvlib::InitApplicationParams m_params;
    // Counts the questions over all InitApplication calls of one test; a start that uses the saved
    // language leaves it unchanged.
    int m_asked = 0;
    int m_preselected = 0;
    // Differs from the Dutch preselection, so a test can tell the given answer from the proposed
    // one.
    int m_answer = qvlib::kLanguageGerman;
    bool m_cancel = false;
    int m_oldLanguage = 1;
    std::string m_oldLcAll;
};

} // namespace

TEST(GetLanguageText, EmptyEntryFallsBackToEnglish)
{
    // The literal is split after \x9F because a hex escape takes every hex digit that follows, and
    // the "e" of "en" would be read as part of it.
    const TLanguageText text = {"Close", "Sluiten", "Schlie\xC3\x9F" "en", "", "", "", "", ""};
    {
        // Swedish has an empty entry in this table, so the English text, the first entry, is
        // returned.
        const ScopedLanguage swedish(qvlib::kLanguageSwedish);
        EXPECT_EQ(GetLanguageText(text), "Close");
        EXPECT_EQ(GetLanguageText(kCaptionCancel), "Cancel");
    }
    const ScopedLanguage german(qvlib::kLanguageGerman);
    EXPECT_EQ(GetLanguageText(text), QString::fromUtf8("Schlie\xC3\x9F" "en"));
    // The language given here counts, not the current one, which is German at this point.
    EXPECT_EQ(GetLanguageTextFor(kCaptionCancel, qvlib::kLanguageDutch), "Annuleren");
    EXPECT_EQ(LanguageLocalName(qvlib::kLanguageDutch), "Nederlands");
}

TEST_F(StartUp, AsksOnceWithTheHostLanguageThenRemembers)
{
    ASSERT_TRUE(qvlib::InitApplication(m_params));
    EXPECT_EQ(m_asked, 1);
    EXPECT_EQ(m_preselected, qvlib::kLanguageDutch);
    EXPECT_EQ(qvlib::GetCurrentLanguage(), qvlib::kLanguageGerman);
    EXPECT_EQ(qvlib::GetProgInfo()->version, 0x04000700u);
    EXPECT_EQ(qvlib::GetProgInfo()->folder.back(), '/');

    // Moves the current language away from German, so the second start has to bring it back from
    // the settings file.
    qvlib::SetCurrentLanguage(qvlib::kLanguageEnglish);
    ASSERT_TRUE(qvlib::InitApplication(m_params));
    EXPECT_EQ(m_asked, 1);                          // the saved choice is used
    EXPECT_EQ(qvlib::GetCurrentLanguage(), qvlib::kLanguageGerman);
}

TEST_F(StartUp, CancelEndsTheStartAndAnUnofferedSavedLanguageAsksAgain)
{
    ASSERT_TRUE(qvlib::InitApplication(m_params));       // makes the settings path known
    // Swedish is a language the program knows but does not offer, so the saved value is ignored
    // and the chooser is asked a second time.
    std::ofstream(SettingsPath(), std::ios::trunc) << "[International]\nLanguage=Swedish\n";
    m_cancel = true;
    EXPECT_FALSE(qvlib::InitApplication(m_params));
    EXPECT_EQ(m_asked, 2);
}

// Choosing the language writes that one value: the update service's
// settings and whatever else the file holds stay, byte for byte.
TEST_F(StartUp, SavingTheLanguageKeepsEveryOtherSetting)
{
    struct SettingsRow {
        const char* name;
        std::string before;
        std::string after;
    };
    const std::string service = "[UpdateService]\r\nURL=http://127.0.0.1:8080/pus/pus.php\r\nScrambleKey=165\r\n";
    // A missing section is added at the end, after a newline if the last line lacks one. A section
    // is found whatever its case and keeps its heading as written; an existing key line is
    // replaced where it stands, and a missing key goes directly below the heading. The added lines
    // end in LF even where the rest of the file uses CR LF.
    const SettingsRow rows[] = {
        {"only_the_update_service", service, service + "[International]\nLanguage=German\n"},
        {"no_newline_at_the_end", "[UpdateService]\nURL=x", "[UpdateService]\nURL=x\n[International]\nLanguage=German\n"},
        {"an_unoffered_language_replaced_in_place",
         "; chosen before\n[international]\nTheme=dark\nlanguage = Swedish\n" + service,
         "; chosen before\n[international]\nTheme=dark\nLanguage=German\n" + service},
        {"section_without_the_key", "[International]\nTheme=dark\n" + service,
         "[International]\nLanguage=German\nTheme=dark\n" + service},
    };
    ASSERT_TRUE(qvlib::InitApplication(m_params));       // makes the settings path known
    for (const SettingsRow& row : rows) {
        SCOPED_TRACE(row.name);
        // Binary mode on writing and reading keeps the line ends as they are, which the byte for
        // byte comparison needs.
        std::ofstream(SettingsPath(), std::ios::binary | std::ios::trunc) << row.before;
        // No row holds an offered language, so each start asks, gets German and saves it.
        ASSERT_TRUE(qvlib::InitApplication(m_params));
        std::ifstream in(SettingsPath(), std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), row.after);
    }
}

TEST_F(StartUp, NightModeFollowsTheSettingsFileAndIsOffByDefault)
{
    ASSERT_TRUE(qvlib::InitApplication(m_params));       // makes the settings path known
    struct Row {
        const char* name;
        const char* display;
        bool night;
    };
    // "off" follows "on", so it also shows that a start switches off a night mode left active by
    // the one before.
    const Row rows[] = {
        {"no such section", "", false},
        {"on", "[Display]\nNightScreen=1\n", true},
        {"off", "[Display]\nNightScreen=0\n", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A saved, offered language keeps the chooser out of these starts.
        std::ofstream(SettingsPath(), std::ios::trunc) << "[International]\nLanguage=English\n" << row.display;
        ASSERT_TRUE(qvlib::InitApplication(m_params));
        EXPECT_EQ(qvlib::GetNightScreen()->NightModeActive(), row.night);
    }
    // The night screen outlives the test, so it is left switched off for the next one.
    qvlib::GetNightScreen()->SetNightModeActive(false);
}
