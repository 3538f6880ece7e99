// QvNavLogbook.h: a ship's log: entries in time order and the running total
// of the distance run, and its file ("Vaerlo4Logbook", version 1.2).
//
// File layout (little-endian, texts a u32 length and the bytes):
//   tag "Vaerlo4Logbook" (14), version u32 0x01020000, name, description
//   (lines each ended by CR LF), header value (8 bytes), header number i16,
//   interval u32, entry count u32, the entries, running total f64 (always
//   the last 8 bytes).
// Entry: title, time f64, latitude f64, longitude f64, position valid, 0,
//   speed f32, valid, 0, course f32 (0..2 pi), valid, 0, entry total f64, 0,
//   true wind direction f32, valid, 0, apparent wind direction f32, valid, 0,
//   true wind speed f32, valid, 0, apparent wind speed f32, valid, 0,
//   flag 3, flag 1, flag 2, entry value i16, text (lines with CR LF),
//   property count u32, per property key u8 (0 or 1), name, value.
//
// The file is the user's data: Save and AddToTotal replace it whole through
// the platform's replacing create, so a failure keeps the last good file;
// AddToTotal changes only a file that is a logbook of this version.
#pragma once

#include "QvLibC/Base/QvObject.h"
#include "QvLibC/Base/QvStr.h"
#include "QvLibC/Base/QvStream.h"
#include "QvLibC/Base/QvStringList.h"
#include "QvLibC/Nav/QvLogbookEntry.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class CNavLogbook : public CObject {
public:
    static constexpr uint32_t kVersion = 0x01020000;
    static constexpr char kTag[] = "Vaerlo4Logbook";
    static constexpr int32_t kTagSize = 14;
    // Tag, version, two empty texts, header value and number, interval,
    // count, total: the smallest file.
    static constexpr int64_t kSmallestFile = 14 + 4 + 4 + 4 + 8 + 2 + 4 + 4 + 8;
    // AddToTotal reads the file whole; a logbook is far smaller.
    static constexpr int64_t kLargestFile = 64 << 20;

    CNavLogbook() : Description(ObjectOwnership::Borrows) {}
    CNavLogbook(const CNavLogbook&) = delete;
    CNavLogbook& operator=(const CNavLogbook&) = delete;

    int32_t Count() const { return static_cast<int32_t>(m_entries.size()); }
    const CLogbookEntry& Entry(int32_t index) const { return *m_entries[static_cast<size_t>(index)]; }
    double Total() const { return m_total; }

    // A new entry with the given title, text (split into lines) and snapshot,
    // its course brought into [0, 2 pi); the entries stay in time order.
    CLogbookEntry& AddEntry(const CStr& title, const CStr& text, const CNavSnapshot& snapshot);
    // Writes the whole file at FilePath.
    void Save(int32_t& error);
    // Adds d metres (> 0) to the running total and stores it in the file's
    // last 8 bytes. A missing file, one that is not a logbook of this version
    // or one too short for it gives its error and stays as it is; the total
    // in memory is increased anyway.
    void AddToTotal(double distance, int32_t& error);
    // One entry record.
    void WriteEntry(const CLogbookEntry& entry, CStream& stream, int32_t& error) const;

    uint32_t Interval = 86400;            // seconds between automatic entries
    std::array<uint8_t, 8> HeaderValue{};
    CStr FilePath;
    CStringList Description;
    CStr Name;
    bool AutomaticEntries = false;
    int32_t EntryValue = 0;
    int32_t HeaderNumber = 0;

private:
    void WriteFile(CStream& stream, int32_t& error) const;
    void ReplaceFile(const uint8_t* bytes, int64_t size, int32_t& error) const;

    double m_total = 0.0;
    std::vector<std::unique_ptr<CLogbookEntry>> m_entries;
};
