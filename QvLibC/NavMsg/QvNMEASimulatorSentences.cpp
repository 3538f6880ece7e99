// The contents of the NMEA simulator's sentences: each one is filled from the
// simulated boat through the sentence builders (NMEA/QvNMEABuilders.h),
// which take metres, m/s and radians and write feet, fathoms, knots, km/h
// and degrees. Every function runs inside a tick, with the port's lock held.
//
// Depths: the surface depth is Depth; the transducer lies 1.5 m below the
// surface and the keel 3.0 m. Headings: true heading H, magnetic H - var,
// compass H - var - dev. Winds: the angle the wind comes from, clockwise off
// the bow.
#include "QvLibC/NavMsg/QvNMEASimulatorPort.h"

#include "QvLibC/Geometry/QvAngles.h"
#include "QvLibC/NavMsg/NMEA/QvNMEABuilders.h"
#include "QvLibC/NavMsg/NMEA/QvNMEAPacket.h"

#include <cmath>

namespace {

constexpr float kTransducerDepth = 1.5F;     // m below the surface
constexpr float kKeelDepth = 3.0F;           // m below the surface
constexpr float kSounderRange = 100.0F;      // m
// Serves as two counts that are both four: the satellites per sentence, and the fields per
// satellite by which SendGSV steps from one slot to the next.
constexpr int32_t kGSVSlots = 4;              // satellites per GSV sentence, 4 fields each
// Counted from zero: the sentence count, the sentence number and the satellites in view take
// fields 0 to 2.
constexpr int32_t kGSVFirstSatelliteField = 3;
// Bounds the writes to the satellite arrays in BuildGSA. The twelve numbers take fields 2 to 13,
// just before PDOP in field 14.
constexpr int32_t kSimulatorGSAPrnSlots = 12;

uint8_t FieldFlag(bool value) { return value ? 1 : 0; }

// A DateTime counts days, so the fraction is the time of day: 45000.25 gives 0.25, which is 06:00.
// Rounding down rather than toward zero keeps the result from 0 up to 1 for negative values too.
DateTime TickTimeOfDay(DateTime value) { return value - std::floor(value); }
DateTime TickDay(DateTime value) { return std::floor(value); }

bool HasFix(int32_t fixMode) { return fixMode == kNMEASimulatorFix2D || fixMode == kNMEASimulatorFix3D; }

// A mode character, "A" when derived.
char ModeLetter(char value) { return static_cast<uint8_t>(value) == kNMEASimulatorDerived ? 'A' : value; }

// One depth in metres goes into all three members, so the feet, metres and fathoms fields describe
// the same depth and the block's flags decide which of them are filled.
NMEADepthData DepthRecord(float depth, const CNMEASimulatorDepthBlock& block)
{
    NMEADepthData r;
    r.depthFromFeet = r.depthMetres = r.depthFromFathoms = depth;
    r.depthFromFeetValid = FieldFlag(block.Feet);
    r.depthMetresValid = FieldFlag(block.Metres);
    r.depthFromFathomsValid = FieldFlag(block.Fathoms);
    return r;
}

} // namespace

// "A" or "V" from the fix mode when derived, else the block's own letter.
char CNMEASimulatorPort::GPSStatus(char value) const
{
    // A letter set in the block goes out whatever the GPS does: "A" stays "A" without a fix, while
    // the derived marker then gives "V".
    if (static_cast<uint8_t>(value) != kNMEASimulatorDerived) return value;
    return HasFix(m_boat.FixMode) ? 'A' : 'V';
}

// The apparent wind points where the air goes; the instruments report where
// it comes from, relative to the bow.
float CNMEASimulatorPort::WindAngleOffBow() const
{
    // Adding half a turn changes "blowing toward" into "coming from". With the air moving at angle
    // pi and the boat heading 0, the sum is 2 pi, a wind from dead ahead. The angle is not reduced
    // to one turn here.
    return m_boat.ApparentWind.Angle() - m_boat.Heading + kPiF;
}

// Builds one sentence and hands it to SendSentence. It tests neither the interval nor the enabled
// flag, so the caller must have decided that the sentence is due. The table is indexed by the
// enumerator's value, so its order has to change together with the enum.
void CNMEASimulatorPort::SendDue(NMEASimulatorSentence sentence)
{
    // In the order of NMEASimulatorSentence; GSV sends a group of its own.
    static constexpr SendFunction kBuilders[kNMEASimulatorSentenceCount] = {
        &CNMEASimulatorPort::BuildDBK, &CNMEASimulatorPort::BuildDBS, &CNMEASimulatorPort::BuildDBT,
        &CNMEASimulatorPort::BuildDPT, &CNMEASimulatorPort::BuildGGA, &CNMEASimulatorPort::BuildGLL,
        &CNMEASimulatorPort::BuildGSA, nullptr,                       &CNMEASimulatorPort::BuildHDG,
        &CNMEASimulatorPort::BuildHDM, &CNMEASimulatorPort::BuildHDT, &CNMEASimulatorPort::BuildMWV,
        &CNMEASimulatorPort::BuildRMC, &CNMEASimulatorPort::BuildVHW, &CNMEASimulatorPort::BuildVTG,
        &CNMEASimulatorPort::BuildVWR,
    };
    const SendFunction build = kBuilders[static_cast<std::size_t>(sentence)];
    // The empty entry marks GSV, which may need no packet or several and therefore cannot use the
    // one-packet path below.
    if (build == nullptr) {
        SendGSV();
        return;
    }
    // A new packet for each sentence, so no field of an earlier one can remain in it.
    CNMEAPacket packet;
    (this->*build)(packet);
    SendSentence(packet);
}

// With 10 m of water DBK reports 7 m, DBS 10 m and DBT 8.5 m.
void CNMEASimulatorPort::BuildDBK(CNMEAPacket& packet)
{
    NMEABuildDBK(packet, DepthRecord(m_boat.Depth - kKeelDepth, m_sentences.DBK), Talkers.Depth,
                 m_sentences.DBK.Decimals);
}

void CNMEASimulatorPort::BuildDBS(CNMEAPacket& packet)
{
    NMEABuildDBS(packet, DepthRecord(m_boat.Depth, m_sentences.DBS), Talkers.Depth, m_sentences.DBS.Decimals);
}

void CNMEASimulatorPort::BuildDBT(CNMEAPacket& packet)
{
    NMEABuildDBT(packet, DepthRecord(m_boat.Depth - kTransducerDepth, m_sentences.DBT), Talkers.Depth,
                 m_sentences.DBT.Decimals);
}

void CNMEASimulatorPort::BuildDPT(CNMEAPacket& packet)
{
    const CNMEASimulatorDPTBlock& block = m_sentences.DPT;
    NMEADPTData r;
    r.depth = m_boat.Depth - kTransducerDepth;
    // The offset is what a receiver adds to the depth. In 10 m of water the depth field is 8.5 m:
    // adding -1.5 m gives the 7 m under the keel, adding +1.5 m gives back the 10 m from the
    // surface.
    r.offset = block.OffsetToKeel ? kTransducerDepth - kKeelDepth : kTransducerDepth;
    r.maximumRange = kSounderRange;
    r.depthValid = FieldFlag(block.Depth);
    r.offsetValid = FieldFlag(block.Offset);
    r.maximumRangeValid = FieldFlag(block.MaximumRange);
    NMEABuildDPT(packet, r, Talkers.Depth, block.Decimals);
}

void CNMEASimulatorPort::BuildGGA(CNMEAPacket& packet)
{
    const CNMEASimulatorGGABlock& block = m_sentences.GGA;
    // One call supplies both coordinates, so latitude and longitude belong to the same position.
    const CGeoPos position = m_boat.GPSPosition();
    NMEAGGAData r;
    // The time of the tick, not of the moment of building, so the sentences made in one tick carry
    // the same time.
    r.time = TickTimeOfDay(m_lastTickTime);
    r.latitude = position.latitude;
    r.longitude = position.longitude;
    // The derived quality is 1 with a 2D or 3D fix and 0 without one; another value in the block
    // is sent as it stands.
    r.fixQuality = block.QualityValue != kNMEASimulatorDerived ? block.QualityValue : FieldFlag(HasFix(m_boat.FixMode));
    r.satellitesInUse = static_cast<uint8_t>(m_boat.SatellitesUsed);
    r.hdop = m_boat.HDOP;
    r.altitude = m_boat.Altitude;
    r.geoidalSeparation = m_boat.GeoidSeparation;
    r.timeValid = FieldFlag(block.Time);
    r.latitudeValid = FieldFlag(block.Latitude);
    r.longitudeValid = FieldFlag(block.Longitude);
    r.fixQualityValid = FieldFlag(block.Quality);
    r.satellitesInUseValid = FieldFlag(block.SatellitesUsed);
    r.hdopValid = FieldFlag(block.HDOP);
    r.altitudeValid = FieldFlag(block.Altitude);
    r.geoidalSeparationValid = FieldFlag(block.GeoidSeparation);
    NMEABuildGGA(packet, r, Talkers.GPS, block.TimeDecimals, block.PositionDecimals, block.ValueDecimals);
}

void CNMEASimulatorPort::BuildGLL(CNMEAPacket& packet)
{
    const CNMEASimulatorGLLBlock& block = m_sentences.GLL;
    const CGeoPos position = m_boat.GPSPosition();
    NMEAGLLData r;
    r.latitude = position.latitude;
    r.longitude = position.longitude;
    r.time = TickTimeOfDay(m_lastTickTime);
    // The derived status follows the fix mode, while the derived mode on the next line is "A"
    // whatever the fix.
    r.status = GPSStatus(block.StatusValue);
    r.mode = ModeLetter(block.ModeValue);
    r.latitudeValid = FieldFlag(block.Latitude);
    r.longitudeValid = FieldFlag(block.Longitude);
    r.timeValid = FieldFlag(block.Time);
    r.statusValid = FieldFlag(block.Status);
    r.modeValid = FieldFlag(block.Mode);
    NMEABuildGLL(packet, r, Talkers.GPS, block.TimeDecimals, block.PositionDecimals);
}

// PDOP, HDOP and VDOP go into fields 14, 15 and 16 in that order. A derived
// mode also derives the fix type from the fix mode in use.
void CNMEASimulatorPort::BuildGSA(CNMEAPacket& packet)
{
    const CNMEASimulatorGSABlock& block = m_sentences.GSA;
    const bool derived = static_cast<uint8_t>(block.ModeValue) == kNMEASimulatorDerived;
    NMEAGSAData r;
    r.selectionMode = ModeLetter(block.ModeValue);
    // A block set to "M" and 3 sends just that, whatever the boat's fix. When derived, a fix mode
    // other than 2D or 3D is written as no fix.
    r.fixType = !derived ? block.FixTypeValue
                         : static_cast<uint8_t>(HasFix(m_boat.FixMode) ? m_boat.FixMode : kNMEASimulatorNoFix);
    // Counts the slots filled so far. It moves on only when a satellite is taken, so the numbers
    // stand without gaps from the first slot.
    int32_t used = 0;
    for (const CNMEASimulatorSatellite& satellite : m_boat.Satellites) {
        // Tested before the write, which keeps the index below twelve; further satellites are left
        // out of the sentence.
        if (used == kSimulatorGSAPrnSlots) break;
        // A signal exactly at the limit does not count as used.
        if (satellite.SignalToNoise <= CNMEASimulatorBoat::kSignalUsed) continue;
        r.satellites[used] = satellite.PRN;
        r.satellitesValid[used] = 1;
        ++used;
    }
    r.pdop = m_boat.PDOP;
    r.hdop = m_boat.HDOP;
    r.vdop = m_boat.VDOP;
    r.selectionModeValid = FieldFlag(block.Mode);
    r.fixTypeValid = FieldFlag(block.FixType);
    r.pdopValid = FieldFlag(block.PDOP);
    r.hdopValid = FieldFlag(block.HDOP);
    r.vdopValid = FieldFlag(block.VDOP);
    NMEABuildGSA(packet, r, Talkers.GPS, block.Decimals);
}

// (in view + 3) / 4 sentences of up to four satellites in view each, in PRN
// order; none when no satellite is in view.
void CNMEASimulatorPort::SendGSV()
{
    const CNMEASimulatorGSVBlock& block = m_sentences.GSV;
    const int32_t inView = m_boat.SatellitesInView;
    // Division rounded up: 9 satellites give (9 + 3) / 4 = 3 sentences holding 4, 4 and 1. With
    // none in view 3 / 4 is 0 and the loop does not run.
    const int32_t count = (inView + kGSVSlots - 1) / kGSVSlots;
    // Declared outside the loop so that each sentence goes on with the satellite after the last
    // one taken; inside it, every sentence would start again at the first.
    std::size_t next = 0;
    for (int32_t number = 1; number <= count; ++number) {
        NMEAGSVData r;
        r.sentenceCount = static_cast<uint8_t>(count);
        r.sentenceNumber = static_cast<uint8_t>(number);
        r.satellitesInView = static_cast<uint8_t>(inView);
        r.sentenceCountValid = FieldFlag(block.SentenceCount);
        r.sentenceNumberValid = FieldFlag(block.SentenceNumber);
        r.satellitesInViewValid = FieldFlag(block.SatellitesInView);
        // next moves on for every satellite looked at, slot only for one that is written. The
        // list's size ends the loop when the last sentence has fewer than four satellites.
        for (int32_t slot = 0; slot < kGSVSlots && next < m_boat.Satellites.size(); ++next) {
            const CNMEASimulatorSatellite& satellite = m_boat.Satellites[next];
            // Satellites at or below the horizon take no slot. This test has to agree with the way
            // SatellitesInView is counted, since that count fixes the number of sentences and this
            // test decides what fills them.
            if (!(satellite.Elevation > 0.0F)) continue;
            r.numbers[slot] = satellite.PRN;
            r.elevations[slot] = satellite.Elevation;
            r.azimuths[slot] = satellite.Azimuth;
            r.signalToNoise[slot] = satellite.SignalToNoise;
            r.numbersValid[slot] = 1;                // keeps the slot in the sentence; emptied below
            r.elevationsValid[slot] = FieldFlag(block.Elevation);
            r.azimuthsValid[slot] = FieldFlag(block.Azimuth);
            r.signalToNoiseValid[slot] = FieldFlag(block.SignalToNoise);
            ++slot;
        }
        CNMEAPacket packet;
        NMEABuildGSV(packet, r, Talkers.GPS);
        // Has to follow the build, because the slot was marked valid to keep its other fields. The
        // numbers stand in fields 3, 7, 11 and 15. Slots are filled from the front, so the first
        // one not marked ends the loop.
        if (!block.PRN)
            for (int32_t slot = 0; slot < kGSVSlots && r.numbersValid[slot] != 0; ++slot)
                packet.Fields.SetInt(kGSVFirstSatelliteField + slot * kGSVSlots, 0, 2, false);
        SendSentence(packet);
    }
}

void CNMEASimulatorPort::BuildHDG(CNMEAPacket& packet)
{
    const CNMEASimulatorHDGBlock& block = m_sentences.HDG;
    NMEAHDGData r;
    // The uncorrected compass reading: a true heading of 100 degrees with variation 3 and
    // deviation 2 gives 95. A receiver that adds the two other fields gets back to 100.
    r.heading = m_boat.Heading - m_boat.Variation - m_boat.Deviation;
    r.deviation = m_boat.Deviation;
    r.variation = m_boat.Variation;
    r.headingValid = FieldFlag(block.Heading);
    r.deviationValid = FieldFlag(block.Deviation);
    r.variationValid = FieldFlag(block.Variation);
    NMEABuildHDG(packet, r, Talkers.Heading, block.Decimals);
}

void CNMEASimulatorPort::BuildHDM(CNMEAPacket& packet)
{
    NMEAHeadingData r;
    // Deviation is left out, since a magnetic heading is already corrected for it: true 100
    // degrees with variation 3 gives 97.
    r.heading = m_boat.Heading - m_boat.Variation;
    r.headingValid = FieldFlag(m_sentences.HDM.Heading);
    NMEABuildHDM(packet, r, Talkers.Heading, m_sentences.HDM.Decimals);
}

void CNMEASimulatorPort::BuildHDT(CNMEAPacket& packet)
{
    NMEAHeadingData r;
    r.heading = m_boat.Heading;
    r.headingValid = FieldFlag(m_sentences.HDT.Heading);
    NMEABuildHDT(packet, r, Talkers.Heading, m_sentences.HDT.Decimals);
}

void CNMEASimulatorPort::BuildMWV(CNMEAPacket& packet)
{
    const CNMEASimulatorMWVBlock& block = m_sentences.MWV;
    NMEAMWVData r;
    r.angle = WindAngleOffBow();
    // "R" marks the wind as relative, which must match the angle and speed, both taken from the
    // apparent wind.
    r.reference = 'R';
    r.speed = m_boat.ApparentWind.Length();
    // "M" stands for metres per second, the unit the boat model uses, so the speed needs no
    // conversion.
    r.unit = 'M';
    // Sent as the block holds it: a wind instrument does not depend on the GPS, so the derived
    // marker is not handled here.
    r.status = block.StatusValue;
    r.angleValid = FieldFlag(block.Angle);
    r.referenceValid = FieldFlag(block.Reference);
    r.speedValid = FieldFlag(block.Speed);
    r.statusValid = FieldFlag(block.Status);
    NMEABuildMWV(packet, r, Talkers.Wind, block.Decimals);
}

void CNMEASimulatorPort::BuildRMC(CNMEAPacket& packet)
{
    const CNMEASimulatorRMCBlock& block = m_sentences.RMC;
    const CGeoPos position = m_boat.GPSPosition();
    NMEARMCData r;
    // Date and time are split from the same tick time, so they agree across midnight.
    r.date = TickDay(m_lastTickTime);
    r.time = TickTimeOfDay(m_lastTickTime);
    r.status = GPSStatus(block.StatusValue);
    r.latitude = position.latitude;
    r.longitude = position.longitude;
    // Speed and course are those the GPS reports, as in VTG, and not the boat's Speed and Heading.
    r.speed = m_boat.GPSSpeedOverGround();
    r.course = m_boat.GPSCourseOverGround();
    r.variation = m_boat.Variation;
    r.mode = ModeLetter(block.ModeValue);
    r.dateValid = FieldFlag(block.Date);
    r.timeValid = FieldFlag(block.Time);
    r.statusValid = FieldFlag(block.Status);
    r.latitudeValid = FieldFlag(block.Latitude);
    r.longitudeValid = FieldFlag(block.Longitude);
    r.speedValid = FieldFlag(block.Speed);
    r.courseValid = FieldFlag(block.Course);
    r.variationValid = FieldFlag(block.Variation);
    r.modeValid = FieldFlag(block.Mode);
    NMEABuildRMC(packet, r, Talkers.GPS, block.TimeDecimals, block.PositionDecimals, block.ValueDecimals);
}

void CNMEASimulatorPort::BuildVHW(CNMEAPacket& packet)
{
    const CNMEASimulatorVHWBlock& block = m_sentences.VHW;
    NMEAVHWData r;
    r.headingTrue = m_boat.Heading;
    r.headingMagnetic = m_boat.Heading - m_boat.Variation;
    // The speed log measures through the water, hence the boat's own Speed and not the GPS speed
    // over ground used by RMC and VTG. One value in m/s feeds both the knots and the km/h field.
    r.speedFromKnots = r.speedFromKmh = m_boat.Speed;
    r.headingTrueValid = FieldFlag(block.HeadingTrue);
    r.headingMagneticValid = FieldFlag(block.HeadingMagnetic);
    r.speedFromKnotsValid = FieldFlag(block.Knots);
    r.speedFromKmhValid = FieldFlag(block.Kmh);
    NMEABuildVHW(packet, r, Talkers.SpeedLog, block.Decimals);
}

void CNMEASimulatorPort::BuildVTG(CNMEAPacket& packet)
{
    const CNMEASimulatorVTGBlock& block = m_sentences.VTG;
    NMEAVTGData r;
    r.courseTrue = m_boat.GPSCourseOverGround();
    // Worked out from the course just stored, so the two fields differ by exactly the variation:
    // 90 degrees true with variation 3 gives 87 magnetic.
    r.courseMagnetic = r.courseTrue - m_boat.Variation;
    r.speedFromKmh = r.speedFromKnots = m_boat.GPSSpeedOverGround();
    r.mode = ModeLetter(block.ModeValue);
    r.courseTrueValid = FieldFlag(block.CourseTrue);
    r.courseMagneticValid = FieldFlag(block.CourseMagnetic);
    r.speedFromKmhValid = FieldFlag(block.Kmh);
    r.speedFromKnotsValid = FieldFlag(block.Knots);
    r.modeValid = FieldFlag(block.Mode);
    NMEABuildVTG(packet, r, Talkers.GPS, block.Decimals);
}

// The side field stays empty: the angle runs all round, 0 to 360 degrees.
void CNMEASimulatorPort::BuildVWR(CNMEAPacket& packet)
{
    const CNMEASimulatorVWRBlock& block = m_sentences.VWR;
    NMEAVWRData r;
    // The same angle and wind speed as in MWV, so the two sentences agree within a tick.
    r.angle = WindAngleOffBow();
    r.speedMetresPerSecond = m_boat.ApparentWind.Length();
    r.angleValid = FieldFlag(block.Angle);
    r.speedMetresPerSecondValid = FieldFlag(block.Speed);
    NMEABuildVWR(packet, r, Talkers.Wind, block.Decimals);
}
