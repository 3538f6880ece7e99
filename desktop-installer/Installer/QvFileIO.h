// QvFileIO.h: the installer's file and folder routines (host paths, UTF-8,
// '/' between parts) and starting a program and waiting for it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace setup {

void QvFileDelete(const std::string& path, uint32_t& error);
void QvFileSetReadOnly(const std::string& path, bool readOnly, uint32_t& error);

// Files (not folders; links count as files) below `folder` matching any of
// the ';'-separated masks, as folder + "/" + name; sub-folders first searched
// after the folder's own files when recursive. The list is cleared first;
// without a list nothing happens. processMessages: pending user-interface
// events run once per folder.
void SearchFiles(const std::string& folder, const std::string& masks, bool recursive,
                 std::vector<std::string>* list, bool processMessages);

// The temporary folder, ending in '/'.
std::string GetTempDir();

// A new private folder below the temporary folder: prefix + six random
// characters, mode 0700, made atomically, ending in '/'. Throws EInOutError
// "QvCreateTempDir: Cannot create directory (<base + prefix>)".
std::string QvCreateTempDir(const std::string& prefix);

// Removes everything below `folder` (and the folder itself with
// removeFolder). Links are removed, never followed, so the walk never
// leaves the tree. A file that cannot be removed throws EQvError and stops
// the walk; the folder's own removal ignores errors.
void DeleteDirTree(const std::string& folder, bool removeFolder);

// Removes the tree when it holds no file at all (empty folders only).
void RemoveEmptyTempDir(const std::string& folder);

// Starts `file` with `arguments` (each one reaches the program as it
// stands, quotes and blanks included) and waits for the process itself to
// end, running pending user-interface events every 50 ms when asked, or
// until the application is terminating (the process is then left running).
// exitCode: the full 32-bit code (259 included) when it ended. False when
// the program could not be started. `folder`, the starting folder of the
// desktop's shell, is not used: programs start in the installer's folder.
// errorOutputHostPath: when given, the program's standard error goes into
// that file (what it says when it refuses). handedDescriptor: when not -1,
// a descriptor the program gets and keeps (platform::ProcessStart).
bool ExecuteAndWait(const std::string& file, const std::vector<std::string>& arguments,
                    const std::string& folder, int32_t& exitCode, bool processMessages,
                    const std::string& errorOutputHostPath = std::string(), int handedDescriptor = -1);
// The same with the parameters as one command line (blanks separate,
// double quotes group and are removed, so no argument can hold a quote).
bool ExecuteAndWait(const std::string& file, const std::string& parameters,
                    const std::string& folder, int32_t& exitCode, bool processMessages,
                    const std::string& errorOutputHostPath = std::string());

// Splits a command line as above.
std::vector<std::string> SplitParameters(const std::string& parameters);

// The CE application manager (stand-in); path set in both cases.
bool FindCEAppMgr(std::string& path);

} // namespace setup
