// QvMXJ2NameRecord.h: the name record of a chart file, a text and three
// date-times that nothing in the program reads beyond the load.
//
// Layout 4 stores it as the name block: string Text, then FirstTime,
// SecondTime and ThirdTime as layout-4 date-times (QvMXJ2StoredValues.h).
// Layout 3 keeps only Text and ThirdTime (a date) in its header section.
#pragma once

#include "QvLibC/Base/QvDateTime.h"
#include "QvLibC/Base/QvObject.h"
#include "QvLibC/Base/QvStr.h"
#include "QvLibC/Base/QvStream.h"
#include "QvLibC/MXJ2/QvMXJ2Directory.h"

#include <cstdint>

class CMXJ2NameRecord : public CObject {
public:
    // Empty text, all times 0.
    void Clear();

    CStr Text;
    DateTime FirstTime = 0.0;      // 0 when absent
    DateTime SecondTime = 0.0;
    DateTime ThirdTime = 0.0;
};

// The layout-4 name block (entry 4 of the name-block reader table): each
// value is stored as soon as it has been read.
void ReadMXJ2NameBlock(CStream& file, const MXJ2BlockRef& block, CMXJ2NameRecord& record, uint32_t& warnings,
                       int32_t& error);
// Writes the name block at the file's position (never called by the program).
void WriteMXJ2NameBlock(CStream& file, const CMXJ2NameRecord& record, int32_t& error);
