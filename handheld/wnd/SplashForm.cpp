#include "handheld/wnd/SplashForm.h"

#include "QvLibC/Base/QvScreenMetrics.h"
#include "QvLibC/UI/QvFont.h"
#include "QvLibC/UI/QvGUIFolder.h"
#include "QvLibC/UI/QvImage.h"
#include "QvLibC/UI/QvLabel.h"
#include "QvLibC/UI/QvProgressBar.h"
#include "QvLibC/UI/QvScreenScale.h"
#include "platform/WindowSystem.h"

CSplashForm::CSplashForm(const CStr& caption, CWindow* owner) : CWindow(caption, owner)
{
    m_progressBar = new CProgressBar(this);
    m_progressBar->Minimum = 0;
    m_progressBar->Maximum = 100;
    m_progressBar->Position = 0;
    m_progressBar->BarColour = 0xC56A31;
    m_progressBar->BackgroundColour = 0xEBEBEB;

    // A missing picture leaves its area empty; the form works without it.
    m_picture = new CImage(this, GUIPicturePath(kSplashPictureName));
    m_picture->Transparent = true;
    m_picture->Invalidate();

    m_font = std::make_unique<CFont>(CStr("Arial"), 8, 0);
    m_progressText = new CLabel(this, CStr(), m_font.get());
    m_progressText->Transparent = true;
    m_progressText->Invalidate();
}

// The font goes first, then the window with its controls (the label only
// draws with the font, it does not touch it when deleted).
CSplashForm::~CSplashForm() = default;

void CSplashForm::OnShow()
{
    Invalidate();
    platform::UpdateWindow(GetWindowHandle());
    if (OnShowEvent.function != nullptr) OnShowEvent.function(OnShowEvent.context, this);
}

void CSplashForm::Relayout(int32_t orientation)
{
    CWindow::Relayout(orientation);
    const int32_t screenWidth = GlobalScreenMetrics->ScreenWidth;
    const int32_t screenHeight = GlobalScreenMetrics->ScreenHeight;
    // A box centred vertically, X(10) from either side.
    SetBounds(ScaleX(10), screenHeight / 2 - ScaleY(110), screenWidth - ScaleX(20), ScaleY(220));
    const int32_t w = Width();
    m_picture->SetBounds(ScaleX(5), ScaleY(23), w - ScaleX(10), ScaleY(165));
    m_progressText->SetBounds(ScaleX(5), ScaleY(192), w - ScaleX(10), ScaleY(15));
    m_progressBar->SetBounds(ScaleX(5), ScaleY(209), w - ScaleX(10), ScaleY(6));
    TitleLabel()->TextMargin = ScaleX(5);
    TitleLabel()->Invalidate();
    Invalidate();
}

void CSplashForm::SetProgressText(const CStr& text)
{
    if (m_progressText->Text == text) return;
    m_progressText->Text = text;
    m_progressText->Invalidate();
    platform::UpdateWindow(GetWindowHandle());
}
