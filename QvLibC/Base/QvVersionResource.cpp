/*
 * Answers version questions about the running program from constants built into it, instead of
 * parsing a file. Both readers go through FindResource, which accepts just the program's own
 * module name and fills a VersionResource, with the numbers packed into FixedFileInfo and the
 * texts in a static table. ReadVersionInfo then unpacks the four parts and looks up the product
 * name by its string-table path, with a separate error code for each step that can fail.
 */
#include "QvLibC/Base/QvVersionResource.h"

#include "QvLibC/Base/QvErrors.h"
#include "QvLibC/Base/QvVersionConfig.h"
#include "platform/CodePage.h"
#include "platform/DeviceRoot.h"
#include "platform/Module.h"

#include <string>
#include <string_view>

namespace {

constexpr std::size_t kMaxModuleName = 1024;
constexpr std::string_view kStringTable = "StringFileInfo\\041304E4\\";

struct VersionString {
    std::string_view key;
    std::string_view value;
};

// The string table of the program's resource.
constexpr VersionString kStrings[] = {
    {"ProductName", QV_PRODUCT_NAME},
    {"FileVersion", QV_VERSION_TEXT},
};

// The strings pointer is borrowed from the static table, so copies of this struct share it.
struct VersionResource {
    FixedFileInfo fixed;
    const VersionString* strings;
    std::size_t stringCount;
};

VersionResource ProgramResource()
{
    VersionResource resource{};
    // Major sits in the high word and minor in the low one: 2.5 packs as 0x00020005. A minor part
    // above 65535 would spill into the major.
    resource.fixed.fileVersionMS = (QV_VERSION_MAJOR << 16) | QV_VERSION_MINOR;
    resource.fixed.fileVersionLS = (QV_VERSION_RELEASE << 16) | QV_VERSION_BUILD;
    resource.fixed.productVersionMS = resource.fixed.fileVersionMS;
    resource.fixed.productVersionLS = resource.fixed.fileVersionLS;
    resource.strings = kStrings;
    resource.stringCount = std::size(kStrings);
    return resource;
}

bool SameModule(std::u16string_view a, std::u16string_view b)
{
    return platform::DeviceNamesEqual(platform::Utf16ToCp1252(a), platform::Utf16ToCp1252(b));
}

// The version resource of a module, or false.
bool FindResource(std::u16string_view moduleFileName, VersionResource& resource)
{
    if (moduleFileName.empty() || moduleFileName.size() >= kMaxModuleName) return false;
    if (!SameModule(moduleFileName, platform::ModuleFileName())) return false;
    resource = ProgramResource();
    return true;
}

// "StringFileInfo\041304E4\<key>" of the resource, or null.
const VersionString* QueryString(const VersionResource& resource, std::string_view path)
{
    if (!path.starts_with(kStringTable)) return nullptr;
    path.remove_prefix(kStringTable.size());
    for (std::size_t i = 0; i < resource.stringCount; ++i)
        if (resource.strings[i].key == path) return &resource.strings[i];
    return nullptr;
}

} // namespace

bool ReadFixedFileInfo(const char16_t* moduleFileName, FixedFileInfo& info)
{
    VersionResource resource;
    if (moduleFileName == nullptr || !FindResource(moduleFileName, resource)) return false;
    info = resource.fixed;
    return true;
}

void ReadVersionInfo(const CStr& moduleFileName, CStr& productName, uint8_t version[4], int32_t& error)
{
    error = ErrNone;
    // Cleared up front, so each error return leaves the name empty.
    productName.Clear();
    const std::u16string wide = platform::Cp1252ToUtf16(moduleFileName.View());
    VersionResource resource;
    if (!FindResource(wide, resource)) {
        error = ErrVersionResourceNotFound;
        return;
    }
    FixedFileInfo fixed;
    if (!ReadFixedFileInfo(wide.c_str(), fixed)) {
        error = ErrVersionFileVersion;
        return;
    }
    // Major goes to index 3 and build to index 0. The casts keep the low eight bits, so 0x00020005
    // gives version[3] = 2 and version[2] = 5. The earlier error returns leave the array
    // untouched.
    version[3] = static_cast<uint8_t>(fixed.fileVersionMS >> 16);
    version[2] = static_cast<uint8_t>(fixed.fileVersionMS);
    version[1] = static_cast<uint8_t>(fixed.fileVersionLS >> 16);
    version[0] = static_cast<uint8_t>(fixed.fileVersionLS);
    // The temporary path dies with this statement, but the result points into kStrings and stays
    // valid.
    const VersionString* product = QueryString(resource, std::string(kStringTable) + "ProductName");
    if (product == nullptr) {
        error = ErrVersionProductName;
        return;
    }
    productName = CStr(product->value);
}

CStr ProgramModuleFileName() { return CStr(std::string_view(platform::Utf16ToCp1252(platform::ModuleFileName()))); }
