// QvTrackFileFormat.h: the byte layout of track files ("VRLO4R_TrackFile")
// and the encoders of their parts into memory, so that a point record and
// the trailer go to the file in one write.
//
// Little-endian, no padding. Common start: tag (16 bytes, no terminator),
// version u32. Version 1.3 (current) from offset 20:
//   name        u8 length n, n bytes (Windows-1252)
//   timed       u8 0 or 1
//   colour      u32
//   first time  f64 (only when timed)
//   first lat   i32, first lon i32 (1/63,781,370 rad)
//   records     one per further point, relative to the point before it:
//     time step u16 in 5 ms units (timed only); 0xFFFF: f64 time follows
//     lat diff  i16; 0x7FFF: lat i32 and lon i32 follow, no lon diff
//     lon diff  i16
//     dist diff u16 in 0.1 m; 0xFFFF: u32 distance follows
//   trailer     last time f64, last distance u32, point count u32
// Version 1.2: as 1.3 without the colour. Version 1.1: name with a u32
// length, always timed, trailer distance i32, time f64, count i32. Version
// 1.0.0.1: u32-length name, then 36-byte records {time f64, lat and lon as
// 80-bit extended radians, 8 unused bytes}; 1.0.0.0 the records directly.
#pragma once

#include "QvLibC/Nav/QvTrackPoint.h"

#include <cstdint>

inline constexpr char kTrackFileTag[] = "VRLO4R_TrackFile";
inline constexpr int32_t kTrackFileTagSize = 16;
inline constexpr uint32_t kTrackVersion10 = 0x01000000;
inline constexpr uint32_t kTrackVersion1001 = 0x01000001;
inline constexpr uint32_t kTrackVersion11 = 0x01010000;
inline constexpr uint32_t kTrackVersion12 = 0x01020000;
inline constexpr uint32_t kTrackVersion13 = 0x01030000;
inline constexpr int32_t kTrackTrailerSize = 16;
inline constexpr int32_t kTrackRecordMaxSize = 26;
inline constexpr int32_t kTrackVersion10RecordSize = 36;
inline constexpr uint32_t kNewTrackColour = 0xFFFF0000;

inline constexpr uint16_t kTrackStepEscape = 0xFFFF;
inline constexpr int16_t kTrackPositionEscape = 0x7FFF;
inline constexpr uint16_t kTrackDistanceEscape = 0xFFFF;
inline constexpr int32_t kTrackLargestPlainDelta = 32766;

// One point record relative to `previous`; `time` is written only with the
// step escape. Returns the record's size (6 to 26 bytes).
int32_t EncodeTrackRecord(uint8_t* out, bool timed, double time, int32_t step, const CTrackPoint& point,
                          const CTrackPoint& previous);
// The 16-byte trailer of versions 1.2 and 1.3.
void EncodeTrackTrailer(uint8_t* out, double time, uint32_t distance, uint32_t count);
