// SplashForm.h: the window shown while the main window is being built: the
// splash picture, a progress text and a progress bar under the title bar
// with the product name. The main window shows it early in its
// construction, the chart scan writes its progress into it, and the main
// window deletes it at the end of its first show.
#pragma once

#include "QvLibC/Base/QvStr.h"
#include "QvLibC/UI/QvWindow.h"

#include <memory>

class CFont;
class CImage;
class CLabel;
class CProgressBar;

constexpr const char* kSplashPictureName = "form_splash.bmp";

class CSplashForm : public CWindow {
public:
    // Not shown yet: the owner releases the pen capture and shows it.
    CSplashForm(const CStr& caption, CWindow* owner);
    ~CSplashForm() override;

    void OnShow() override;
    void Relayout(int32_t orientation) override;

    // Shows text above the bar and paints the form at once; the same text
    // again changes nothing.
    void SetProgressText(const CStr& text);

    // The owner sets the bar's maximum and position directly.
    CProgressBar* ProgressBar() const { return m_progressBar; }
    CLabel* ProgressText() const { return m_progressText; }
    CImage* Picture() const { return m_picture; }

private:
    // Children of the form: deleted with its control tree.
    CProgressBar* m_progressBar = nullptr;
    CImage* m_picture = nullptr;
    CLabel* m_progressText = nullptr;
    std::unique_ptr<CFont> m_font;      // borrowed by the progress text
};
