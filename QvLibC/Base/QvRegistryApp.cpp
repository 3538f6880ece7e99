/*
 * Maps a key kind and a subkey to a registry root and path, then reads, writes or deletes there
 * through the checked registry functions. DecodeKey is the one place where paths are built, and
 * every access passes through it first. The fixed-size readers and writers share ReadFixed and
 * WriteFixed and differ in registry type and byte count, while strings go through
 * RegReadStringChecked and RegWriteStringValue. The object keeps only its application key name; no
 * key stays open between calls.
 */
#include "QvLibC/Base/QvRegistryApp.h"

#include "QvLibC/Base/QvErrors.h"
#include "QvLibC/Base/QvException.h"

namespace {

// Ends in a backslash so that the application key name can be appended directly.
constexpr const char* kMakerKey = "Software\\Quorvane\\";

// A null base marks the kinds whose path depends on the object's application key name and so
// cannot be a constant in the table.
struct KindRow {
    HKEY root;
    const char* base;       // null: the maker's key + the application key name
};
// Indexed by RegistryKeyKind.
constexpr KindRow kKinds[] = {
    {HKEY_LOCAL_MACHINE, nullptr},
    {HKEY_CURRENT_USER, nullptr},
    {HKEY_LOCAL_MACHINE, "Software\\Quorvane\\Quorvane Shared"},
    {HKEY_LOCAL_MACHINE, "Software\\Quorvane\\Charts"},
};

} // namespace

CRegistryApp::CRegistryApp(const CStr& applicationKeyName) : m_applicationKeyName(applicationKeyName) {}

void CRegistryApp::DecodeKey(RegistryKeyKind kind, const CStr& subkey, HKEY& root, CStr& path) const
{
    const auto index = static_cast<int32_t>(kind);
    // A cast can put any number into the enum, so both ends are checked before the table is
    // indexed: -1 and 4 both throw.
    if (index < 0 || index >= static_cast<int32_t>(std::size(kKinds)))
        throw CException("CRegistryApp::DecodeKey: unknown key");
    const KindRow& row = kKinds[index];
    root = row.root;
    // With application key name "A" and subkey "B\", the User kind gives the maker's key followed
    // by "A\B\", and the last step cuts that to "A\B".
    path = row.base != nullptr ? CStr(row.base) : kMakerKey + m_applicationKeyName;
    if (!subkey.IsEmpty()) path = path + "\\" + subkey;
    // With an empty application key name and no subkey, this also removes the backslash that ends
    // the maker's key.
    if (!path.IsEmpty() && path[path.Length() - 1] == '\\') path.SetLeft(path.Length() - 1);
}

bool CRegistryApp::ReadFixed(RegistryKeyKind kind, const CStr& subkey, const CStr& name, uint32_t type, void* value,
                             uint32_t size) const
{
    HKEY root = 0;
    CStr path;
    DecodeKey(kind, subkey, root, path);
    return RegReadFixedValue(root, path, name, type, value, size);
}

void CRegistryApp::WriteFixed(RegistryKeyKind kind, const CStr& subkey, const CStr& name, uint32_t type,
                              const void* value, uint32_t size, int32_t& error) const
{
    HKEY root = 0;
    CStr path;
    DecodeKey(kind, subkey, root, path);
    HKEY key = 0;
    // On failure the key comes back as 0, so the early return leaves nothing open.
    RegCreateKeyChecked(root, path, true, key, error);
    if (error != ErrNone) return;
    RegSetValueChecked(key, name, value, size, type, error);
    RegCloseKey(key);
}

bool CRegistryApp::ReadBool(RegistryKeyKind kind, const CStr& subkey, const CStr& name, bool defaultValue) const
{
    uint32_t value = 0;
    return ReadFixed(kind, subkey, name, REG_DWORD, &value, 4) ? value != 0 : defaultValue;
}

int32_t CRegistryApp::ReadInteger(RegistryKeyKind kind, const CStr& subkey, const CStr& name,
                                  int32_t defaultValue) const
{
    int32_t value = defaultValue;
    // The result is ignored because ReadFixed writes to `value` only on success; otherwise the
    // default stays in it. The readers below rely on the same rule.
    ReadFixed(kind, subkey, name, REG_DWORD, &value, 4);
    return value;
}

// Same width as ReadInteger but another registry type: a number stored by WriteInteger reads here
// as the default, and the reverse holds too.
int32_t CRegistryApp::ReadBinary32(RegistryKeyKind kind, const CStr& subkey, const CStr& name,
                                   int32_t defaultValue) const
{
    int32_t value = defaultValue;
    ReadFixed(kind, subkey, name, REG_BINARY, &value, 4);
    return value;
}

double CRegistryApp::ReadDouble(RegistryKeyKind kind, const CStr& subkey, const CStr& name, double defaultValue) const
{
    double value = defaultValue;
    ReadFixed(kind, subkey, name, REG_BINARY, &value, 8);
    return value;
}

DateTime CRegistryApp::ReadDateTime(RegistryKeyKind kind, const CStr& subkey, const CStr& name,
                                    DateTime defaultValue) const
{
    DateTime value = defaultValue;
    // The 8 stored bytes are copied straight over the DateTime, so its size and memory layout are
    // part of the stored format.
    ReadFixed(kind, subkey, name, REG_BINARY, &value, 8);
    return value;
}

GUID CRegistryApp::ReadGUID(RegistryKeyKind kind, const CStr& subkey, const CStr& name, const GUID& defaultValue) const
{
    // The read below copies 16 bytes over the structure, so padding or a changed member must stop
    // the build.
    static_assert(sizeof(GUID) == 16, "a GUID is its 16 bytes");
    GUID value = defaultValue;
    ReadFixed(kind, subkey, name, REG_BINARY, &value, 16);
    return value;
}

CStr CRegistryApp::ReadString(RegistryKeyKind kind, const CStr& subkey, const CStr& name, int32_t& error) const
{
    HKEY root = 0;
    CStr path;
    DecodeKey(kind, subkey, root, path);
    CStr text;
    RegReadStringChecked(root, path, name, text, error);
    return text;
}

CStr CRegistryApp::ReadStringDef(RegistryKeyKind kind, const CStr& subkey, const CStr& name,
                                 const CStr& defaultValue) const
{
    int32_t error = ErrNone;
    CStr text = ReadString(kind, subkey, name, error);
    // A value that is not a string type raises no error, so it gives the empty text here, not the
    // default.
    return error == ErrNone ? text : defaultValue;
}

void CRegistryApp::ReadValueNames(RegistryKeyKind kind, const CStr& subkey, CStringList& names, int32_t& error) const
{
    HKEY root = 0;
    CStr path;
    DecodeKey(kind, subkey, root, path);
    RegReadValueNames(root, path, names, error);
}

// An empty subkey names the kind's own key, so the call then deletes that key with everything
// below it.
void CRegistryApp::DeleteKey(RegistryKeyKind kind, const CStr& subkey, int32_t& error) const
{
    HKEY root = 0;
    CStr path;
    DecodeKey(kind, subkey, root, path);
    RegDeleteKeyTree(root, path, error);
}

void CRegistryApp::DeleteValue(RegistryKeyKind kind, const CStr& subkey, const CStr& name, int32_t& error) const
{
    HKEY root = 0;
    CStr path;
    DecodeKey(kind, subkey, root, path);
    HKEY key = 0;
    RegCreateKeyChecked(root, path, false, key, error);   // opens for writing, creates nothing
    if (error != 0) return;
    RegDeleteValueChecked(key, name, error);
    RegCloseKey(key);
}

void CRegistryApp::WriteBool(RegistryKeyKind kind, const CStr& subkey, const CStr& name, bool value,
                             int32_t& error) const
{
    // Stored as a full 4-byte 0 or 1, since ReadBool refuses any other size.
    const uint32_t dword = value ? 1 : 0;
    WriteFixed(kind, subkey, name, REG_DWORD, &dword, 4, error);
}

void CRegistryApp::WriteInteger(RegistryKeyKind kind, const CStr& subkey, const CStr& name, int32_t value,
                                int32_t& error) const
{
    WriteFixed(kind, subkey, name, REG_DWORD, &value, 4, error);
}

void CRegistryApp::WriteBinary32(RegistryKeyKind kind, const CStr& subkey, const CStr& name, int32_t value,
                                 int32_t& error) const
{
    WriteFixed(kind, subkey, name, REG_BINARY, &value, 4, error);
}

void CRegistryApp::WriteDouble(RegistryKeyKind kind, const CStr& subkey, const CStr& name, double value,
                               int32_t& error) const
{
    // The double's bytes are stored as they lie in memory, so ReadDouble gets back the same value
    // without rounding through text.
    WriteFixed(kind, subkey, name, REG_BINARY, &value, 8, error);
}

void CRegistryApp::WriteString(RegistryKeyKind kind, const CStr& subkey, const CStr& name, const CStr& value,
                               int32_t& error) const
{
    HKEY root = 0;
    CStr path;
    DecodeKey(kind, subkey, root, path);
    HKEY key = 0;
    RegCreateKeyChecked(root, path, true, key, error);
    if (error != ErrNone) return;
    // RegWriteStringValue closes the key and sets it to 0 on success and failure alike, so there
    // is no RegCloseKey here, unlike in WriteFixed.
    RegWriteStringValue(name, value, error, key);
}
