// QvNMEABuilders.h: one builder per sent sentence type, from a record
// (QvNMEASentenceData.h) into a CNMEAPacket that PrepareForSend renders.
//
// A builder resets the packet (address, flags, time stamp, its number of
// empty fields) and writes every valid value with the CNMEAFields writers; a
// value that is not valid leaves its field, and the unit or reference letter
// that belongs to it, empty. Output units: nautical miles (1852 m), knots,
// km/h, feet, fathoms, degrees. Builders do not fail; the 82-character limit
// applies when the packet is rendered. The route sentences, RTE and WPL
// always use the talker "GP".
#pragma once

#include "QvLibC/NavMsg/NMEA/QvNMEAPacket.h"
#include "QvLibC/NavMsg/NMEA/QvNMEASentenceData.h"

#include <cstdint>

void NMEABuildAPB(CNMEAPacket& packet, const NMEAAPBData& record);
void NMEABuildBOD(CNMEAPacket& packet, const NMEABODData& record);
void NMEABuildBWC(CNMEAPacket& packet, const NMEABWCData& record);
void NMEABuildDBK(CNMEAPacket& packet, const NMEADepthData& record, uint32_t talker, int32_t decimals);
void NMEABuildDBS(CNMEAPacket& packet, const NMEADepthData& record, uint32_t talker, int32_t decimals);
void NMEABuildDBT(CNMEAPacket& packet, const NMEADepthData& record, uint32_t talker, int32_t decimals);
void NMEABuildDPT(CNMEAPacket& packet, const NMEADPTData& record, uint32_t talker, int32_t decimals);
void NMEABuildGGA(CNMEAPacket& packet, const NMEAGGAData& record, uint32_t talker, int32_t timeDecimals,
                  int32_t positionDecimals, int32_t valueDecimals);
void NMEABuildGLL(CNMEAPacket& packet, const NMEAGLLData& record, uint32_t talker, int32_t timeDecimals,
                  int32_t positionDecimals);
void NMEABuildGSA(CNMEAPacket& packet, const NMEAGSAData& record, uint32_t talker, int32_t decimals);
void NMEABuildGSV(CNMEAPacket& packet, const NMEAGSVData& record, uint32_t talker);
void NMEABuildHDG(CNMEAPacket& packet, const NMEAHDGData& record, uint32_t talker, int32_t decimals);
void NMEABuildHDM(CNMEAPacket& packet, const NMEAHeadingData& record, uint32_t talker, int32_t decimals);
void NMEABuildHDT(CNMEAPacket& packet, const NMEAHeadingData& record, uint32_t talker, int32_t decimals);
void NMEABuildMWV(CNMEAPacket& packet, const NMEAMWVData& record, uint32_t talker, int32_t decimals);
void NMEABuildRMB(CNMEAPacket& packet, const NMEARMBData& record);
void NMEABuildRMC(CNMEAPacket& packet, const NMEARMCData& record, uint32_t talker, int32_t timeDecimals,
                  int32_t positionDecimals, int32_t valueDecimals);
void NMEABuildRTE(CNMEAPacket& packet, const NMEARTEData& record);
void NMEABuildVHW(CNMEAPacket& packet, const NMEAVHWData& record, uint32_t talker, int32_t decimals);
void NMEABuildVTG(CNMEAPacket& packet, const NMEAVTGData& record, uint32_t talker, int32_t decimals);
void NMEABuildVWR(CNMEAPacket& packet, const NMEAVWRData& record, uint32_t talker, int32_t decimals);
void NMEABuildWPL(CNMEAPacket& packet, const NMEAWPLData& record, int32_t positionDecimals);
void NMEABuildXTE(CNMEAPacket& packet, const NMEAXTEData& record);
