// NMEAParseAll.h: every sentence parser behind one table keyed by the
// formatter, as the devices' handlers use them; for the fuzz target and the
// benchmark. Returns the number of valid values (so nothing is optimised
// away); proprietary and query packets, and unknown formatters, give 0.
#pragma once

#include "QvLibC/NavMsg/NMEA/QvNMEAParsers.h"

#include <cstddef>
#include <cstdint>

namespace nmea_parse_all {

template <typename Record>
int32_t CountValid(const Record& record, size_t flagsOffset)
{
    const auto* bytes = reinterpret_cast<const uint8_t*>(&record);
    int32_t valid = 0;
    for (size_t i = flagsOffset; i < sizeof record; ++i) valid += bytes[i] == 1 ? 1 : 0;
    return valid;
}

template <typename Record, void (*Parse)(const CNMEAPacket&, Record&)>
int32_t Run(const CNMEAPacket& packet)
{
    static Record record;                  // one per type, reused: no allocation per sentence
    Parse(packet, record);
    // Flags follow the values; counting from the last value byte is enough for a figure.
    return CountValid(record, sizeof record > 16 ? sizeof record - 16 : 0);
}

struct Row {
    uint32_t formatter;
    int32_t (*parse)(const CNMEAPacket&);
};

inline constexpr Row kRows[] = {
    {NMEAFormatterId("ALR"), &Run<NMEAALRData, &NMEAParseALR>},
    {NMEAFormatterId("DBK"), &Run<NMEADepthData, &NMEAParseDBK>},
    {NMEAFormatterId("DBS"), &Run<NMEADepthData, &NMEAParseDBS>},
    {NMEAFormatterId("DBT"), &Run<NMEADepthData, &NMEAParseDBT>},
    {NMEAFormatterId("DPT"), &Run<NMEADPTData, &NMEAParseDPT>},
    {NMEAFormatterId("GGA"), &Run<NMEAGGAData, &NMEAParseGGA>},
    {NMEAFormatterId("GLL"), &Run<NMEAGLLData, &NMEAParseGLL>},
    {NMEAFormatterId("GSA"), &Run<NMEAGSAData, &NMEAParseGSA>},
    {NMEAFormatterId("GSV"), &Run<NMEAGSVData, &NMEAParseGSV>},
    {NMEAFormatterId("HDG"), &Run<NMEAHDGData, &NMEAParseHDG>},
    {NMEAFormatterId("HDM"), &Run<NMEAHeadingData, &NMEAParseHDM>},
    {NMEAFormatterId("HDT"), &Run<NMEAHeadingData, &NMEAParseHDT>},
    {NMEAFormatterId("MWV"), &Run<NMEAMWVData, &NMEAParseMWV>},
    {NMEAFormatterId("RMC"), &Run<NMEARMCData, &NMEAParseRMC>},
    {NMEAFormatterId("RTE"), &Run<NMEARTEData, &NMEAParseRTE>},
    {NMEAFormatterId("TXT"), &Run<NMEATXTData, &NMEAParseTXT>},
    {NMEAFormatterId("VDM"), &Run<NMEAVDMData, &NMEAParseVDM>},
    {NMEAFormatterId("VDO"), &Run<NMEAVDMData, &NMEAParseVDO>},
    {NMEAFormatterId("VHW"), &Run<NMEAVHWData, &NMEAParseVHW>},
    {NMEAFormatterId("VTG"), &Run<NMEAVTGData, &NMEAParseVTG>},
    {NMEAFormatterId("VWR"), &Run<NMEAVWRData, &NMEAParseVWR>},
};

} // namespace nmea_parse_all

inline int32_t NMEAParseAll(const CNMEAPacket& packet)
{
    if (packet.IsProprietary() || packet.IsQuery()) return 0;
    for (const nmea_parse_all::Row& row : nmea_parse_all::kRows)
        if (row.formatter == packet.Formatter) return row.parse(packet);
    return 0;
}

// Every parser on the packet whatever its formatter (the fuzz target).
inline int32_t NMEAParseWithEveryParser(const CNMEAPacket& packet)
{
    int32_t valid = 0;
    for (const nmea_parse_all::Row& row : nmea_parse_all::kRows) valid += row.parse(packet);
    return valid;
}
