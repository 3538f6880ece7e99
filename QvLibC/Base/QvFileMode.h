// QvFileMode.h: the open modes of the file streams.
//
//   0xFFFF          create: an existing file is replaced (when the stream is
//                   closed, see platform/Files.h), read and write access,
//                   no sharing
//   any other       the file must exist; bits 0-1 the access (0 read,
//                   1 write, 2 read and write), bits 4-7 the sharing (0 or 1
//                   none, 2 others may read, 3 others may write, 4 both)
// The program uses 0x20 (read, others may read), 0x11, 0x12 and 0xFFFF.
// Undefined access values are refused (ErrFileCreate, nothing opened);
// undefined sharing values share nothing.
#pragma once

#include "QvLibC/Base/QvStr.h"
#include "platform/Files.h"

#include <cstdint>

constexpr int32_t kFileModeCreate = 0xFFFF;
constexpr int32_t kFileModeReadShareRead = 0x20;
constexpr int32_t kFileModeWrite = 0x11;
constexpr int32_t kFileModeReadWrite = 0x12;

struct FileOpenMode {
    uint32_t access = 0;
    uint32_t sharing = 0;
    platform::FileDisposition disposition = platform::FileDisposition::OpenExisting;
};

// False for an undefined access value.
bool TranslateFileMode(int32_t mode, FileOpenMode& open);

// Opens `name` in `mode` through FileCreate with the normal attribute;
// INVALID handle with the error set for an undefined mode (ErrFileCreate)
// or a failed open. `open` receives the translated mode.
platform::FileHandle OpenFileInMode(const CStr& name, int32_t mode, FileOpenMode& open, int32_t& error);
