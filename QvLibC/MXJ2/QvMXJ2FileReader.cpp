/*
 * Reads a whole chart file into the caller's targets: first the file start, then the tables, then
 * the name, border and header data. Both entry points share one path after the file start and
 * differ only in who owns the stream. Layout 3 takes its data from one section, while layout 4
 * goes through block readers looked up by version id. The first error ends the read, and the
 * targets then keep whatever earlier steps stored.
 */
#include "QvLibC/MXJ2/QvMXJ2FileReader.h"

#include "QvLibC/Base/QvErrors.h"
#include "QvLibC/Base/QvFileStream.h"
#include "QvLibC/MXJ2/QvMXJ2HeaderBlock.h"

// This table and the five below are indexed by version id. Only id 4 has functions, so test the id
// before calling through an entry; the others are null.
const MXJ2NameBlockReader kMXJ2NameBlockReaders[kMXJ2VersionCount] = {nullptr, nullptr, nullptr, nullptr,
                                                                      &ReadMXJ2NameBlock};
const MXJ2BorderBlockReader kMXJ2BorderBlockReaders[kMXJ2VersionCount] = {nullptr, nullptr, nullptr, nullptr,
                                                                          &ReadMXJ2BorderBlock};
const MXJ2HeaderBlockReader kMXJ2HeaderBlockReaders[kMXJ2VersionCount] = {nullptr, nullptr, nullptr, nullptr,
                                                                          &ReadMXJ2HeaderBlock};
const MXJ2NameBlockWriter kMXJ2NameBlockWriters[kMXJ2VersionCount] = {nullptr, nullptr, nullptr, nullptr,
                                                                      &WriteMXJ2NameBlock};
const MXJ2BorderBlockWriter kMXJ2BorderBlockWriters[kMXJ2VersionCount] = {nullptr, nullptr, nullptr, nullptr,
                                                                          &WriteMXJ2BorderBlock};
const MXJ2HeaderBlockWriter kMXJ2HeaderBlockWriters[kMXJ2VersionCount] = {nullptr, nullptr, nullptr, nullptr,
                                                                          &WriteMXJ2HeaderBlock};

namespace {

// Everything after a successful file start.
void ReadContents(CStream& stream, MXJ2FileTargets& t, uint32_t& warnings, int32_t& error)
{
    // Must come first: it fills the directory that gives every later position, and it refuses any
    // version other than layouts 3 and 4.
    ReadMXJ2Tables(stream, t.layout, t.levels, t.tiles, error);
    if (error != ErrNone) return;
    const MXJ2Directory& directory = t.layout.directory;
    if (t.layout.versionId == kMXJ2VersionIdLayout3) {
        // One call yields header, border and name record together, so layout 3 never reaches the
        // null entries of the tables.
        ReadMXJ2Layout3Section(stream, directory.Block(MXJ2Directory::kHeaderBlock).offset, directory.Width(),
                               directory.Height(), t.header, t.border, t.nameRecord, warnings, error);
        return;
    }
    const int32_t id = t.layout.versionId;
    // The id can only be layout 4 here. Each block is located by its own directory reference, not
    // by where the previous read stopped.
    kMXJ2NameBlockReaders[id](stream, directory.Block(MXJ2Directory::kNameBlock), t.nameRecord, warnings, error);
    if (error != ErrNone) return;
    kMXJ2BorderBlockReaders[id](stream, directory.Block(MXJ2Directory::kBorderBlock), t.border, warnings, error);
    if (error != ErrNone) return;
    kMXJ2HeaderBlockReaders[id](stream, directory.Block(MXJ2Directory::kHeaderBlock), t.header, warnings, error);
}

} // namespace

void ReadMXJ2File(const CStr& fileName, MXJ2FileTargets& targets, uint32_t& warnings, int32_t& error)
{
    CFileStream stream;                      // closes the file on every path
    ReadMXJ2FileHeader(fileName, stream, targets.layout, error);
    if (error == ErrNone) ReadContents(stream, targets, warnings, error);
}

// The stream stays open and belongs to the caller. Reading begins at position 0, wherever the
// stream stood before.
void ReadMXJ2Stream(CStream& stream, MXJ2FileTargets& targets, uint32_t& warnings, int32_t& error)
{
    ReadMXJ2FileStart(stream, targets.layout, error);
    if (error == ErrNone) ReadContents(stream, targets, warnings, error);
}
