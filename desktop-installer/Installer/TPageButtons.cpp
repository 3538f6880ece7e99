/*
 * Turns a page's button table into calls on the wizard frame: each of the three buttons gets its
 * caption, enabled state and visibility, and the focus is set afterwards. Captions for back, next
 * and close come from the owner, the one for cancel from the language texts.
 */
#include "desktop-installer/Installer/TPageButtons.h"

#include "desktop-installer/Installer/QvConsts.h"
#include "desktop-installer/Installer/TCustomWizard.h"
#include "desktop-installer/Installer/TWizardPageOwner.h"

namespace setup {
namespace {

QString CaptionText(const TWizardPageOwner& owner, TButtonCaption caption)
{
    switch (caption) {
    case TButtonCaption::Back: return owner.BackCaption();
    case TButtonCaption::Next: return owner.NextCaption();
    case TButtonCaption::Close: return owner.CloseCaption();
    case TButtonCaption::Cancel: break;
    }
    return GetLanguageText(kCaptionCancel);
}

void Apply(TWizardPageOwner& owner, int index, const TButtonState& state)
{
    TCustomWizard& frame = owner.Frame();
    frame.SetButtonCaption(index, CaptionText(owner, state.caption));
    frame.SetButtonEnabled(index, state.enabled);
    frame.SetButtonVisible(index, state.visible);
}

} // namespace

void ApplyPageButtons(TWizardPageOwner& owner, const TPageButtons& buttons)
{
    Apply(owner, TCustomWizard::kButtonBack, buttons.back);
    Apply(owner, TCustomWizard::kButtonNext, buttons.next);
    Apply(owner, TCustomWizard::kButtonCancel, buttons.cancel);
    // Comes last, so that the button receiving the focus already has this page's enabled and
    // visible state.
    owner.Frame().FocusButton(buttons.focus);
}

} // namespace setup
