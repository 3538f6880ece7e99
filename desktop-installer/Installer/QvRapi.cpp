/*
 * Passes each call on to the function of the same purpose in qvlib, turning QString texts into
 * UTF-8 std::string and back. Nothing is checked or kept here: the error value is whatever qvlib
 * puts into the caller's variable.
 */
#include "desktop-installer/Installer/QvRapi.h"

#include "desktop-installer/QvLib/QvLibRapi.h"

namespace setup {

bool QvRapiDirExists(const QString& devicePath, uint32_t& error)
{
    return qvlib::RapiDirExists(devicePath.toStdString(), error);
}

bool QvRapiFileExists(const QString& devicePath, uint32_t& error)
{
    return qvlib::RapiFileExists(devicePath.toStdString(), error);
}

void QvRapiRegDeleteValue(uint32_t root, const QString& key, const QString& name, uint32_t& error)
{
    qvlib::RapiRegDeleteValueEx(root, key.toStdString(), name.toStdString(), error);
}

void QvRapiRegWriteDWORD(uint32_t root, const QString& key, const QString& name, uint32_t value, uint32_t& error)
{
    qvlib::RapiRegWriteDWORD(root, key.toStdString(), name.toStdString(), value, error);
}

// The value comes back whatever the error is, so a caller must look at `error` before using it.
uint32_t QvRapiRegReadDWORD(uint32_t root, const QString& key, const QString& name, uint32_t& error)
{
    return qvlib::RapiRegReadDWORD(root, key.toStdString(), name.toStdString(), error);
}

void QvRapiRegReadString(uint32_t root, const QString& key, const QString& name,
                         const QString& defaultValue, uint32_t& error, QString& text)
{
    // `text` is assigned without a look at `error`, so its former content is lost.
    text = QString::fromStdString(qvlib::RapiRegReadStringDef(root, key.toStdString(), name.toStdString(),
                                                              defaultValue.toStdString(), error));
}

} // namespace setup
