// TWizardPage.h: the base of every wizard page: a frame that is attached to
// its wizard only while it is active and reports Back, Next, show and hide
// to handlers.
#pragma once

#include <QWidget>

#include <functional>

namespace setup {

class TCustomWizard;

class TWizardPage : public QWidget {
    Q_OBJECT
public:
    using THandler = std::function<void(TWizardPage&)>;
    static constexpr int kWidth = 443;          // the base resource; pages bring their own
    static constexpr int kHeight = 270;

    // Not attached yet: the wizard attaches it when it becomes active.
    explicit TWizardPage(TCustomWizard& ownerWizard);

    TCustomWizard& OwnerWizard() const { return m_ownerWizard; }

    THandler OnBack;
    THandler OnNext;
    THandler OnShow;
    THandler OnHide;

    // Each calls its handler when one is set; pages override them.
    virtual void DoBack();
    virtual void DoNext();
    virtual void DoShow();
    virtual void DoHide();

private:
    TCustomWizard& m_ownerWizard;
};

} // namespace setup
