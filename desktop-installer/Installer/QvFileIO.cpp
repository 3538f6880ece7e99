/*
 * Finds, creates and deletes files and folders through qvlib, and runs programs through the
 * platform layer. Searching and tree deletion share ForEachEntry, which walks a single folder, and
 * call themselves for sub-folders. Failures come back in different ways: the thin wrappers pass a
 * code on, folder creation and tree deletion throw, and starting a program returns false. With
 * processMessages, searches and waits run pending user-interface events, so other handlers of the
 * program may run in the middle of them.
 */
#include "desktop-installer/Installer/QvFileIO.h"

#include "desktop-installer/Installer/QvAppInit.h"
#include "desktop-installer/Installer/QvErrors.h"
#include "desktop-installer/QvLib/QvLibApplication.h"
#include "desktop-installer/QvLib/QvLibErrors.h"
#include "desktop-installer/QvLib/QvLibFiles.h"
#include "platform/Processes.h"

#include <QCoreApplication>

namespace setup {
namespace {

constexpr int32_t kWaitSliceMs = 50;

// The callers add "/" and a name themselves: "/tmp/x//" becomes "/tmp/x", while a lone "/" is
// kept.
std::string WithoutTrailingSlash(std::string folder)
{
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    return folder;
}

bool IsDotEntry(const std::string& name) { return name == "." || name == ".."; }

// Calls visit(record) for each entry of folder + "/" + mask.
template <typename Visit>
void ForEachEntry(const std::string& folder, const std::string& mask, Visit visit)
{
    qvlib::FileSearchHandle search;
    qvlib::FindRecord record;
    uint32_t error = 0;
    if (!qvlib::FileFindFirst(folder + "/" + mask, search, record, error)) return;
    do {
        visit(record);
    } while (qvlib::FileFindNext(search.get(), record, error));
    qvlib::FileFindClose(search);
}

// Files and sub-folders are looked up separately: the masks choose files only, and the folders are
// found with "*.*", because a folder's name need not match a mask such as "*.ini". A file that
// matches two of the masks is listed twice.
void SearchFolder(const std::string& folder, const std::vector<std::string>& masks, bool recursive,
                  std::vector<std::string>& list, bool processMessages)
{
    if (processMessages) QCoreApplication::processEvents();
    for (const std::string& mask : masks) {
        ForEachEntry(folder, mask, [&](const qvlib::FindRecord& record) {
            if ((record.attributes & qvlib::kFileAttributeFolder) == 0) list.push_back(folder + "/" + record.name);
        });
    }
    if (!recursive) return;
    ForEachEntry(folder, "*.*", [&](const qvlib::FindRecord& record) {
        // Without the dot test the recursion would enter the same folder again through ".".
        if ((record.attributes & qvlib::kFileAttributeFolder) != 0 && !IsDotEntry(record.name))
            SearchFolder(folder + "/" + record.name, masks, true, list, processMessages);
    });
}

std::vector<std::string> SplitMasks(const std::string& masks)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = masks.find(';', start);
        // For the last part end is npos, and substr cuts the oversized count to what is left.
        // "*.ini;;*.cab" gives two masks, an empty string none.
        const std::string part = masks.substr(start, end - start);
        if (!part.empty()) parts.push_back(part);
        if (end == std::string::npos) return parts;
        start = end + 1;
    }
}

} // namespace

void QvFileDelete(const std::string& path, uint32_t& error) { qvlib::FileDelete(path, error); }

void QvFileSetReadOnly(const std::string& path, bool readOnly, uint32_t& error)
{
    qvlib::FileSetReadOnly(path, readOnly, error);
}

void SearchFiles(const std::string& folder, const std::string& masks, bool recursive,
                 std::vector<std::string>* list, bool processMessages)
{
    if (list == nullptr) return;
    list->clear();
    SearchFolder(WithoutTrailingSlash(folder), SplitMasks(masks), recursive, *list, processMessages);
}

std::string GetTempDir() { return qvlib::GetTempDir(); }

std::string QvCreateTempDir(const std::string& prefix)
{
    const std::string base = GetTempDir();
    uint32_t error = 0;
    const std::string folder = qvlib::MakePrivateFolder(base, prefix, error);
    if (folder.empty())
        throw EInOutError("QvCreateTempDir: Cannot create directory (" + base + prefix + ")");
    return folder + "/";
}

// A nested call empties and removes each sub-folder before its parent's turn. The first file that
// fails throws out through all levels, and what was deleted before it stays deleted.
void DeleteDirTree(const std::string& folder, bool removeFolder)
{
    const std::string root = WithoutTrailingSlash(folder);
    ForEachEntry(root, "*.*", [&](const qvlib::FindRecord& record) {
        if (IsDotEntry(record.name)) return;
        const std::string path = root + "/" + record.name;
        if ((record.attributes & qvlib::kFileAttributeFolder) != 0) {
            DeleteDirTree(path, true);
            return;
        }
        uint32_t error = 0;
        QvFileSetReadOnly(path, false, error);
        CheckQvError(error);
        QvFileDelete(path, error);
        CheckQvError(error);
    });
    if (removeFolder) {
        uint32_t ignored = 0;
        qvlib::FolderRemove(root, ignored);
    }
}

// A single file at any depth keeps the whole tree, its empty sub-folders included.
void RemoveEmptyTempDir(const std::string& folder)
{
    std::vector<std::string> files;
    SearchFiles(folder, "*.*", true, &files, true);
    if (files.empty()) DeleteDirTree(folder, true);
}

std::vector<std::string> SplitParameters(const std::string& parameters)
{
    std::vector<std::string> arguments;
    std::string current;
    bool inQuotes = false;
    // Tells whether an argument has begun, which the length of current cannot: a bare "" must
    // yield an empty argument. So /s "a b"c "" gives three: /s, then a bc, then an empty one. A
    // quote left open groups up to the end.
    bool hasArgument = false;
    for (char c : parameters) {
        if (c == '"') {
            inQuotes = !inQuotes;
            hasArgument = true;
        } else if ((c == ' ' || c == '\t') && !inQuotes) {
            if (hasArgument) arguments.push_back(current);
            current.clear();
            hasArgument = false;
        } else {
            current += c;
            hasArgument = true;
        }
    }
    if (hasArgument) arguments.push_back(current);
    return arguments;
}

bool ExecuteAndWait(const std::string& file, const std::string& parameters, const std::string& folder,
                    int32_t& exitCode, bool processMessages, const std::string& errorOutputHostPath)
{
    return ExecuteAndWait(file, SplitParameters(parameters), folder, exitCode, processMessages, errorOutputHostPath);
}

bool ExecuteAndWait(const std::string& file, const std::vector<std::string>& arguments,
                    const std::string& /*folder*/, int32_t& exitCode, bool processMessages,
                    const std::string& errorOutputHostPath, int handedDescriptor)
{
    platform::ProcessStart start;
    start.arguments = arguments;
    start.errorOutputHostPath = errorOutputHostPath;
    start.handedDescriptor = handedDescriptor;
    platform::Process* process = nullptr;
    if (platform::StartProcess(file, start, process) != platform::kErrorNone) return false;
    // The process itself is waited for: its exit code, whatever it is (259,
    // the desktop's "still active", included), only counts once it ended.
    while (platform::WaitForProcess(process, kWaitSliceMs, exitCode) == platform::WaitResult::TimedOut) {
        if (processMessages) QCoreApplication::processEvents();
        // Tested after the events, since one of them may have set the flag. The result is true
        // even then: it says that the program was started, not that it ended, so exitCode means
        // nothing while the application is terminating.
        if (ApplicationTerminating()) break;
    }
    platform::CloseProcess(process);
    return true;
}

bool FindCEAppMgr(std::string& path)
{
    path.clear();
    return qvlib::GetCEAppMgrPath(path);
}

} // namespace setup
