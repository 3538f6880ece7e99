// QvPathNames.h: operations on the device's path names.
//
// Paths are Windows-1252 texts in the device's form ("\Storage Card\MXJ2
// Charts\Set\Chart.mxj2"). Both '\' and ':' end a path part ("COM1:", a drive
// or device prefix); nothing else does.
#pragma once

#include "QvLibC/Base/QvStr.h"

// The extension (from the last '.' after the last '\' or ':') replaced by
// `extension`, which brings its own dot; appended when there is none. An
// empty extension drops the old one.
CStr ChangeFileExt(const CStr& path, const CStr& extension);
// The folder part up to and including the last '\' or ':'; empty for a bare
// file name.
CStr ExtractFilePath(const CStr& path);
// Points into `path` just after its last '\' or ':' (at its start when there
// is none).
const char* ExtractFileNamePtr(const char* path);
// '\' appended unless the path ends with one; an empty path stays empty.
CStr IncludeTrailingBackslash(const CStr& path);
// Without its last character when that is '\'.
CStr ExcludeTrailingBackslash(const CStr& path);
// Each of " * / < > ? \ | replaced by '_'; the colon stays.
CStr MakeValidFileName(const CStr& name);
