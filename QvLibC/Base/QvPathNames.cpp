/*
 * Cuts and extends path names purely as text, without asking the file system. NameStart finds
 * where the last part begins, and both the folder and the extension functions cut by it.
 */
#include "QvLibC/Base/QvPathNames.h"

#include <string_view>

namespace {

constexpr char kBackslash = '\\';
constexpr std::string_view kInvalidFileNameChars = "\"*/<>?\\|";

bool IsPartSeparator(char c)
{
    return c == kBackslash || c == ':';
}

// Index just after the last separator of the first `length` bytes; 0 when none.
int32_t NameStart(const char* text, int32_t length)
{
    for (int32_t i = length; i > 0; --i)
        if (IsPartSeparator(text[i - 1])) return i;
    return 0;
}

} // namespace

CStr ChangeFileExt(const CStr& path, const CStr& extension)
{
    const int32_t nameStart = NameStart(path.Text(), path.Length());
    int32_t dot = -1;
    // Stopping at nameStart keeps a folder's dot from counting: in "\A.b\C" the name starts at 5,
    // so no dot is found and the extension is appended.
    for (int32_t i = path.Length() - 1; i >= nameStart; --i) {
        if (path[i] == '.') {
            dot = i;
            break;
        }
    }
    const CStr stem = dot < 0 ? path : path.Left(dot);
    return stem + extension;
}

CStr ExtractFilePath(const CStr& path)
{
    return path.Left(NameStart(path.Text(), path.Length()));
}

const char* ExtractFileNamePtr(const char* path)
{
    const char* name = path;
    // Scans forwards, as the length is not known here; path must not be null.
    for (const char* p = path; *p != '\0'; ++p)
        if (IsPartSeparator(*p)) name = p + 1;
    return name;
}

CStr IncludeTrailingBackslash(const CStr& path)
{
    // The empty test comes first, because the index would otherwise be -1.
    if (path.IsEmpty() || path[path.Length() - 1] == kBackslash) return path;
    return path + kBackslash;
}

CStr ExcludeTrailingBackslash(const CStr& path)
{
    if (path.IsEmpty() || path[path.Length() - 1] != kBackslash) return path;
    return path.Left(path.Length() - 1);
}

CStr MakeValidFileName(const CStr& name)
{
    CStr result(name);
    char* text = result.Buffer();
    for (int32_t i = 0; i < result.Length(); ++i)
        if (kInvalidFileNameChars.find(text[i]) != std::string_view::npos) text[i] = '_';
    return result;
}
