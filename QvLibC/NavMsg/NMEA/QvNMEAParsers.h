// QvNMEAParsers.h: one parser per received sentence type, from the fields of
// a CNMEAPacket into its record (QvNMEASentenceData.h).
//
// A parser fills every value and flag of the record and never fails: a
// missing, empty or malformed field makes only its own value not valid. It
// does not look at the packet's address or flags; the caller dispatches on
// the formatter and drops proprietary and query packets. Unit letters of the
// depth, speed and heading sentences are ignored: the unit follows from the
// field's position.
#pragma once

#include "QvLibC/NavMsg/NMEA/QvNMEAPacket.h"
#include "QvLibC/NavMsg/NMEA/QvNMEASentenceData.h"

void NMEAParseALR(const CNMEAPacket& packet, NMEAALRData& record);
void NMEAParseTXT(const CNMEAPacket& packet, NMEATXTData& record);
void NMEAParseDBK(const CNMEAPacket& packet, NMEADepthData& record);
void NMEAParseDBS(const CNMEAPacket& packet, NMEADepthData& record);
void NMEAParseDBT(const CNMEAPacket& packet, NMEADepthData& record);
void NMEAParseDPT(const CNMEAPacket& packet, NMEADPTData& record);
void NMEAParseGGA(const CNMEAPacket& packet, NMEAGGAData& record);
void NMEAParseGLL(const CNMEAPacket& packet, NMEAGLLData& record);
void NMEAParseGSA(const CNMEAPacket& packet, NMEAGSAData& record);
void NMEAParseGSV(const CNMEAPacket& packet, NMEAGSVData& record);
void NMEAParseHDG(const CNMEAPacket& packet, NMEAHDGData& record);
void NMEAParseHDM(const CNMEAPacket& packet, NMEAHeadingData& record);
void NMEAParseHDT(const CNMEAPacket& packet, NMEAHeadingData& record);
void NMEAParseMWV(const CNMEAPacket& packet, NMEAMWVData& record);
void NMEAParseRMC(const CNMEAPacket& packet, NMEARMCData& record);
void NMEAParseRTE(const CNMEAPacket& packet, NMEARTEData& record);
void NMEAParseVDM(const CNMEAPacket& packet, NMEAVDMData& record);
void NMEAParseVDO(const CNMEAPacket& packet, NMEAVDMData& record);
void NMEAParseVHW(const CNMEAPacket& packet, NMEAVHWData& record);
void NMEAParseVTG(const CNMEAPacket& packet, NMEAVTGData& record);
void NMEAParseVWR(const CNMEAPacket& packet, NMEAVWRData& record);
