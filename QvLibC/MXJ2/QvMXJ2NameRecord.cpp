/*
 * Clears the name record and moves it to and from its layout-4 block: the text first, then the
 * three times in member order. Both directions pass through a payload in memory, and neither
 * stores a count or tag, so reader and writer must keep the same order.
 */
#include "QvLibC/MXJ2/QvMXJ2NameRecord.h"

#include "QvLibC/Base/QvErrors.h"
#include "QvLibC/Base/QvMemoryStream.h"
#include "QvLibC/Base/QvStreamFunctions.h"
#include "QvLibC/MXJ2/QvMXJ2File.h"
#include "QvLibC/MXJ2/QvMXJ2StoredValues.h"

void CMXJ2NameRecord::Clear()
{
    Text.Clear();
    FirstTime = 0.0;
    SecondTime = 0.0;
    ThirdTime = 0.0;
}

void ReadMXJ2NameBlock(CStream& file, const MXJ2BlockRef& block, CMXJ2NameRecord& record, uint32_t&,
                       int32_t& error)
{
    CMemoryStream payload;
    ReadMXJ2Block(file, block.offset, block.length, payload, error);
    if (error != ErrNone || !StreamReadString(payload, record.Text, error)) return;
    DateTime* const times[] = {&record.FirstTime, &record.SecondTime, &record.ThirdTime};
    for (DateTime* time : times)
        if (!ReadMXJ2DateTime(payload, *time, error)) return;
}

void WriteMXJ2NameBlock(CStream& file, const CMXJ2NameRecord& record, int32_t& error)
{
    CMemoryStream payload;
    if (!StreamWriteString(payload, record.Text, error) || !WriteMXJ2DateTime(payload, record.FirstTime, error) ||
        !WriteMXJ2DateTime(payload, record.SecondTime, error) || !WriteMXJ2DateTime(payload, record.ThirdTime, error))
        return;
    // Reached only when all four values are in the payload, so a failed value leaves the file
    // unwritten.
    WriteMXJ2Block(file, payload, error);
}
