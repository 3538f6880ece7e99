// TPageButtons.h: the state of the wizard's three buttons that a page sets
// when it becomes active.
#pragma once

namespace setup {

class TWizardPageOwner;

enum class TButtonCaption { Back, Next, Close, Cancel };

struct TButtonState {
    bool visible;
    TButtonCaption caption;
    bool enabled;
};

struct TPageButtons {
    TButtonState back;
    TButtonState next;
    TButtonState cancel;
    int focus;          // button index (TCustomWizard): the only default and focused button
};

void ApplyPageButtons(TWizardPageOwner& owner, const TPageButtons& buttons);

} // namespace setup
