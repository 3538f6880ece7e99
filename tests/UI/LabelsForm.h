// LabelsForm.h: the form of the golden pictures and of the SDL window check:
// a full-screen form with its title and labels in several alignments, a
// word-wrapped block, a disabled label and coloured backgrounds, laid out in
// reference pixels for every orientation.
#pragma once

#include "QvLibC/Base/QvScreenMetrics.h"
#include "QvLibC/Graphics/QvColourScheme.h"
#include "QvLibC/UI/QvFont.h"
#include "QvLibC/UI/QvLabel.h"
#include "QvLibC/UI/QvScreenScale.h"
#include "QvLibC/UI/QvWindow.h"

#include <memory>
#include <vector>

class LabelsForm : public CWindow {
public:
    LabelsForm()
        : CWindow(CStr("Vaerlo 4R"), nullptr), m_bold(CStr("Tahoma"), 9, kFontBold), m_plain(CStr("Tahoma"), 8, 0)
    {
        m_caption = new CLabel(this, CStr("Position"), &m_bold);
        m_caption->Alignment = 1;
        m_value = new CLabel(this, CStr("52\xB0""22.5' N"), &m_plain);
        m_value->Alignment = 7;
        m_value->TextMargin = 3;
        m_value->BackgroundColour = 0xFFE0C0;
        m_block = new CLabel(this, CStr("The light of Vaerlo shows white every ten seconds, red in the sector "
                                        "over the shoals."),
                             &m_plain);
        m_block->WordWrap = 1;
        m_block->Alignment = 4;
        m_block->BackgroundColour = 0xE0F0FF;
        m_disabled = new CLabel(this, CStr("No fix"), &m_plain);
        m_disabled->Enabled = false;
        m_button = new CLabel(this, CStr("OK"), &m_bold);
        m_button->Alignment = 4;
        m_button->BackgroundColour = 0xC56A31;
        m_button->TextColour = 0xFFFFFF;
        m_button->OnClick = [](CControl*, CControl* control, int32_t, int32_t) {
            auto* label = static_cast<CLabel*>(control);
            label->BackgroundColour = 0x3080FF;           // tapped: orange
            label->Text = CStr("Tapped");
            label->Invalidate();
        };
    }

    void Relayout(int32_t orientation) override
    {
        CWindow::Relayout(orientation);
        const CScreenMetrics& screen = *GlobalScreenMetrics;
        SetBounds(0, 0, screen.ScreenWidth, screen.ScreenHeight);
        const int32_t rw = screen.ReferenceWidth;
        const int32_t rh = screen.ReferenceHeight;
        m_caption->SetBounds(ScaleX(8), ScaleY(24), ScaleX(100), ScaleY(18));
        m_value->SetBounds(ScaleX(110), ScaleY(24), ScaleX(rw - 118), ScaleY(18));
        m_block->SetBounds(ScaleX(8), ScaleY(48), ScaleX(rw - 16), ScaleY(rh / 3));
        m_disabled->SetBounds(ScaleX(8), ScaleY(56 + rh / 3), ScaleX(100), ScaleY(18));
        m_button->SetBounds(ScaleX(rw - 68), ScaleY(rh - 30), ScaleX(60), ScaleY(22));
    }

    // Every colour of the form and its labels under the colour scheme.
    void RegisterColours()
    {
        ColourScheme->RegisterColour(&BackgroundColour);
        ColourScheme->RegisterColour(&FrameColour);
        for (CLabel* label : Labels()) {
            ColourScheme->RegisterColour(&label->BackgroundColour);
            ColourScheme->RegisterColour(&label->TextColour);
            ColourScheme->RegisterColour(&label->DisabledTextColour);
        }
    }

    // The title and the labels: where text is drawn (window coordinates).
    std::vector<CLabel*> Labels() const { return {TitleLabel(), m_caption, m_value, m_block, m_disabled, m_button}; }
    CLabel* Button() const { return m_button; }

private:
    CFont m_bold;
    CFont m_plain;
    CLabel* m_caption = nullptr;      // children: deleted with the form
    CLabel* m_value = nullptr;
    CLabel* m_block = nullptr;
    CLabel* m_disabled = nullptr;
    CLabel* m_button = nullptr;
};
