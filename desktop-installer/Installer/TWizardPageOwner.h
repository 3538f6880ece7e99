// TWizardPageOwner.h: what the installer's pages read from and ask of the
// wizard that owns them (the installer wizard implements it).
#pragma once

#include "desktop-installer/Installer/TInstalledAppInfo.h"

#include <QString>

#include <cstdint>

namespace setup {

class TCustomWizard;

enum class TWizardPageKind { Welcome, SelectType, Progress, Install, Finish };

class TWizardPageOwner {
public:
    virtual ~TWizardPageOwner() = default;

    virtual TCustomWizard& Frame() = 0;
    virtual QString ProductName() const = 0;
    // Product name, " (", the package version in four parts, ")".
    virtual QString TitleText() const = 0;
    virtual double ReleaseDate() const = 0;         // days since 1899-12-30
    virtual uint32_t PackageVersion() const = 0;
    virtual const TInstalledAppInfo& DeviceInfo() const = 0;
    virtual bool UpdateCheckOk() const = 0;
    // "< Back", "Next >" and "&Close" in the current language.
    virtual QString BackCaption() const = 0;
    virtual QString NextCaption() const = 0;
    virtual QString CloseCaption() const = 0;
    virtual void SetHeaderSubtitle(const QString& text) = 0;
    virtual void ShowPage(TWizardPageKind kind) = 0;
};

} // namespace setup
