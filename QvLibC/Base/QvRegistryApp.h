// QvRegistryApp.h: the application's registry object.
//
// Turns a key kind and a subkey into a root and a path below the maker's key:
//   kind 0  HKEY_LOCAL_MACHINE  "Software\Quorvane\" + application key name
//   kind 1  HKEY_CURRENT_USER   "Software\Quorvane\" + application key name
//   kind 2  HKEY_LOCAL_MACHINE  "Software\Quorvane\Quorvane Shared"
//   kind 3  HKEY_LOCAL_MACHINE  "Software\Quorvane\Charts"
// With the program's key name "Vaerlo\4R Mobile", kind 0 holds "RootDir" and
// "Version", kind 1 the settings sections.
//
// The typed readers give their default for a missing key or value, a failed
// read, a value of another type and a value of another size; they never
// create a key. The writers create missing keys. Every call opens and closes
// its own key. An unknown kind throws CException.
#pragma once

#include "QvLibC/Base/QvDateTime.h"
#include "QvLibC/Base/QvGuid.h"
#include "QvLibC/Base/QvObject.h"
#include "QvLibC/Base/QvRegistry.h"
#include "QvLibC/Base/QvStr.h"
#include "QvLibC/Base/QvStringList.h"

#include <cstdint>

class CRegistryApp : public CObject {
public:
    explicit CRegistryApp(const CStr& applicationKeyName);

    // Root and path of a kind and subkey; one trailing '\' of the path is
    // removed. Throws CException("CRegistryApp::DecodeKey: unknown key")
    // for a kind other than 0..3.
    void DecodeKey(int32_t kind, const CStr& subkey, HKEY& root, CStr& path) const;

    // REG_DWORD of 4 bytes; any non-zero value is true.
    bool ReadBool(int32_t kind, const CStr& subkey, const CStr& name, bool defaultValue) const;
    // REG_DWORD of 4 bytes.
    int32_t ReadInteger(int32_t kind, const CStr& subkey, const CStr& name, int32_t defaultValue) const;
    // REG_BINARY of 4 bytes.
    int32_t ReadBinary32(int32_t kind, const CStr& subkey, const CStr& name, int32_t defaultValue) const;
    // REG_BINARY of 8 bytes (also DateTime values).
    double ReadDouble(int32_t kind, const CStr& subkey, const CStr& name, double defaultValue) const;
    // REG_BINARY of 8 bytes.
    DateTime ReadDateTime(int32_t kind, const CStr& subkey, const CStr& name, DateTime defaultValue) const;
    // REG_BINARY of 16 bytes in the GUID's memory order.
    GUID ReadGUID(int32_t kind, const CStr& subkey, const CStr& name, const GUID& defaultValue) const;
    // Through RegReadStringChecked.
    CStr ReadString(int32_t kind, const CStr& subkey, const CStr& name, int32_t& error) const;
    // The default when RegReadStringChecked reports an error.
    CStr ReadStringDef(int32_t kind, const CStr& subkey, const CStr& name, const CStr& defaultValue) const;
    void ReadValueNames(int32_t kind, const CStr& subkey, CStringList& names, int32_t& error) const;

    void DeleteKey(int32_t kind, const CStr& subkey, int32_t& error) const;
    // One value of the subkey; a missing subkey or value is an error.
    void DeleteValue(int32_t kind, const CStr& subkey, const CStr& name, int32_t& error) const;
    void WriteBool(int32_t kind, const CStr& subkey, const CStr& name, bool value, int32_t& error) const;
    void WriteInteger(int32_t kind, const CStr& subkey, const CStr& name, int32_t value, int32_t& error) const;
    void WriteBinary32(int32_t kind, const CStr& subkey, const CStr& name, int32_t value, int32_t& error) const;
    // 8-byte REG_BINARY (also used for DateTime values).
    void WriteDouble(int32_t kind, const CStr& subkey, const CStr& name, double value, int32_t& error) const;
    void WriteString(int32_t kind, const CStr& subkey, const CStr& name, const CStr& value, int32_t& error) const;

    const CStr& ApplicationKeyName() const { return m_applicationKeyName; }

private:
    // `size` bytes of the expected type into `value`; false leaves it alone.
    bool ReadFixed(int32_t kind, const CStr& subkey, const CStr& name, uint32_t type, void* value,
                   uint32_t size) const;
    void WriteFixed(int32_t kind, const CStr& subkey, const CStr& name, uint32_t type, const void* value,
                    uint32_t size, int32_t& error) const;

    CStr m_applicationKeyName;
};
