// QvRapi.h: the installer's device-link calls (qvlib's remote API with the
// installer's texts). Errors through the last out-parameter; 0x40001 means
// the link is lost.
#pragma once

#include <QString>

#include <cstdint>

namespace setup {

bool QvRapiDirExists(const QString& devicePath, uint32_t& error);
bool QvRapiFileExists(const QString& devicePath, uint32_t& error);
void QvRapiRegDeleteValue(uint32_t root, const QString& key, const QString& name, uint32_t& error);
void QvRapiRegWriteDWORD(uint32_t root, const QString& key, const QString& name, uint32_t value, uint32_t& error);
uint32_t QvRapiRegReadDWORD(uint32_t root, const QString& key, const QString& name, uint32_t& error);
void QvRapiRegReadString(uint32_t root, const QString& key, const QString& name,
                         const QString& defaultValue, uint32_t& error, QString& text);

} // namespace setup
