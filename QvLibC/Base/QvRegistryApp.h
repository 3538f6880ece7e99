// QvRegistryApp.h: the application's registry object.
//
// Turns a key kind (RegistryKeyKind) and a subkey into a root and a path
// below the maker's key. With the program's key name "Vaerlo\4R Mobile", the
// machine key holds "RootDir" and "Version", the user key the settings
// sections.
//
// The typed readers give their default for a missing key or value, a failed
// read, a value of another type and a value of another size; they never
// create a key. The writers create missing keys. Every call opens and closes
// its own key. A kind outside the four (made by a cast) throws CException.
#pragma once

#include "QvLibC/Base/QvDateTime.h"
#include "QvLibC/Base/QvGuid.h"
#include "QvLibC/Base/QvObject.h"
#include "QvLibC/Base/QvRegistry.h"
#include "QvLibC/Base/QvStr.h"
#include "QvLibC/Base/QvStringList.h"

#include <cstdint>

// The keys the application's values lie under; the numbers are the kinds'
// stored numbering.
enum class RegistryKeyKind : int32_t {
    Machine = 0,        // HKEY_LOCAL_MACHINE "Software\Quorvane\" + application key name
    User = 1,           // HKEY_CURRENT_USER  "Software\Quorvane\" + application key name
    Shared = 2,         // HKEY_LOCAL_MACHINE "Software\Quorvane\Quorvane Shared"
    Charts = 3,         // HKEY_LOCAL_MACHINE "Software\Quorvane\Charts"
};

class CRegistryApp : public CObject {
public:
    explicit CRegistryApp(const CStr& applicationKeyName);

    // Root and path of a kind and subkey; one trailing '\' of the path is
    // removed. Throws CException("CRegistryApp::DecodeKey: unknown key")
    // for a value that is none of the four kinds.
    void DecodeKey(RegistryKeyKind kind, const CStr& subkey, HKEY& root, CStr& path) const;

    // REG_DWORD of 4 bytes; any non-zero value is true.
    bool ReadBool(RegistryKeyKind kind, const CStr& subkey, const CStr& name, bool defaultValue) const;
    // REG_DWORD of 4 bytes.
    int32_t ReadInteger(RegistryKeyKind kind, const CStr& subkey, const CStr& name, int32_t defaultValue) const;
    // REG_BINARY of 4 bytes.
    int32_t ReadBinary32(RegistryKeyKind kind, const CStr& subkey, const CStr& name, int32_t defaultValue) const;
    // REG_BINARY of 8 bytes (also DateTime values).
    double ReadDouble(RegistryKeyKind kind, const CStr& subkey, const CStr& name, double defaultValue) const;
    // REG_BINARY of 8 bytes.
    DateTime ReadDateTime(RegistryKeyKind kind, const CStr& subkey, const CStr& name, DateTime defaultValue) const;
    // REG_BINARY of 16 bytes in the GUID's memory order.
    GUID ReadGUID(RegistryKeyKind kind, const CStr& subkey, const CStr& name, const GUID& defaultValue) const;
    // Through RegReadStringChecked.
    CStr ReadString(RegistryKeyKind kind, const CStr& subkey, const CStr& name, int32_t& error) const;
    // The default when RegReadStringChecked reports an error.
    CStr ReadStringDef(RegistryKeyKind kind, const CStr& subkey, const CStr& name, const CStr& defaultValue) const;
    void ReadValueNames(RegistryKeyKind kind, const CStr& subkey, CStringList& names, int32_t& error) const;

    void DeleteKey(RegistryKeyKind kind, const CStr& subkey, int32_t& error) const;
    // One value of the subkey; a missing subkey or value is an error.
    void DeleteValue(RegistryKeyKind kind, const CStr& subkey, const CStr& name, int32_t& error) const;
    void WriteBool(RegistryKeyKind kind, const CStr& subkey, const CStr& name, bool value, int32_t& error) const;
    void WriteInteger(RegistryKeyKind kind, const CStr& subkey, const CStr& name, int32_t value, int32_t& error) const;
    void WriteBinary32(RegistryKeyKind kind, const CStr& subkey, const CStr& name, int32_t value, int32_t& error) const;
    // 8-byte REG_BINARY (also used for DateTime values).
    void WriteDouble(RegistryKeyKind kind, const CStr& subkey, const CStr& name, double value, int32_t& error) const;
    void WriteString(RegistryKeyKind kind, const CStr& subkey, const CStr& name, const CStr& value,
                     int32_t& error) const;

    const CStr& ApplicationKeyName() const { return m_applicationKeyName; }

private:
    // `size` bytes of the expected type into `value`; false leaves it alone.
    bool ReadFixed(RegistryKeyKind kind, const CStr& subkey, const CStr& name, uint32_t type, void* value,
                   uint32_t size) const;
    void WriteFixed(RegistryKeyKind kind, const CStr& subkey, const CStr& name, uint32_t type, const void* value,
                    uint32_t size, int32_t& error) const;

    CStr m_applicationKeyName;
};
