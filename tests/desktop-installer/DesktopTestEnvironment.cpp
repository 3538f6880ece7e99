// The suite's application object: one QApplication on Qt's offscreen
// platform (no window reaches a display) with a fixed font, so that form
// sizes derived from font metrics are the same on every machine with
// fonts-dejavu-core.
#include <QApplication>
#include <QFont>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace {

class DesktopTestEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        m_application = std::make_unique<QApplication>(m_argc, m_argv);
        QFont font("DejaVu Sans");
        font.setPixelSize(11);
        QApplication::setFont(font);
    }
    void TearDown() override { m_application.reset(); }

private:
    int m_argc = 1;
    char m_name[32] = "QvDesktopInstallerTests";
    char* m_argv[2] = {m_name, nullptr};
    std::unique_ptr<QApplication> m_application;
};

const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new DesktopTestEnvironment);

} // namespace
