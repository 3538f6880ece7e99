/*
 * Reads typed values from an ini file, with Qt strings on the caller's side and std::string
 * towards qvlib. OpenIniFile has to come first: the readers use its result without testing it.
 */
#include "desktop-installer/Installer/QvIniFile.h"

#include "desktop-installer/Installer/QvErrors.h"

namespace setup {
namespace {

// Gives "" for a missing key, so the callers cannot tell it from an empty one.
std::string Text(const TIniFile& ini, const QString& section, const QString& key)
{
    return ini->ReadString(section.toStdString(), key.toStdString(), "");
}

} // namespace

TIniFile OpenIniFile(const QString& path)
{
    uint32_t error = 0;
    TIniFile ini = qvlib::QvIniFile::Open(path.toStdString(), error);
    // Throws here, so a failed open never reaches the readers.
    CheckQvError(error);
    return ini;
}

bool IniReadBool(const TIniFile& ini, const QString& section, const QString& key, bool defaultValue)
{
    return ini->ReadBool(section.toStdString(), key.toStdString(), defaultValue);
}

double IniReadDateTime(const TIniFile& ini, const QString& section, const QString& key, double defaultValue)
{
    return ini->ReadDateTime(section.toStdString(), key.toStdString(), defaultValue);
}

TGUID IniReadGUID(const TIniFile& ini, const QString& section, const QString& key, const TGUID& defaultValue)
{
    const std::string text = Text(ini, section, key);
    // The default stands in only for an empty text; any other goes to StrToGUID, malformed or not.
    return text.empty() ? defaultValue : StrToGUID(text);
}

QString IniReadString(const TIniFile& ini, const QString& section, const QString& key, const QString& defaultValue)
{
    return QString::fromStdString(ini->ReadString(section.toStdString(), key.toStdString(),
                                                  defaultValue.toStdString()));
}

uint32_t IniReadVersion(const TIniFile& ini, const QString& section, const QString& key, uint32_t defaultValue)
{
    const std::string text = Text(ini, section, key);
    // As with GUIDs, only an empty text selects the default.
    return text.empty() ? defaultValue : SetVersionStr(text);
}

} // namespace setup
