// QvIniFile.h: reading the installer's ini files (setup.ini) through the
// runtime layer's ini object.
//
// GUIDs and versions are texts in the file, converted as GUIDToStr and
// SetVersionStr write them; an absent or empty key gives the default, a
// malformed one throws EConvertError (a damaged package description must
// not pass for a good one).
#pragma once

#include "desktop-installer/Installer/QvUtils.h"
#include "desktop-installer/QvLib/QvLibIniFile.h"

#include <QString>

#include <memory>

namespace setup {

using TIniFile = std::unique_ptr<qvlib::QvIniFile>;

// Throws EQvError with the runtime layer's text when the file cannot be read.
TIniFile OpenIniFile(const QString& path);

bool IniReadBool(const TIniFile& ini, const QString& section, const QString& key, bool defaultValue);
double IniReadDateTime(const TIniFile& ini, const QString& section, const QString& key, double defaultValue);
TGUID IniReadGUID(const TIniFile& ini, const QString& section, const QString& key, const TGUID& defaultValue);
QString IniReadString(const TIniFile& ini, const QString& section, const QString& key, const QString& defaultValue);
uint32_t IniReadVersion(const TIniFile& ini, const QString& section, const QString& key, uint32_t defaultValue);

} // namespace setup
