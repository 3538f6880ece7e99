/*
 * Puts a simulator port into one fixed setup by writing its GPS talker, the boat's fix mode
 * setting and three sentence blocks. It holds the port's lock throughout, so a tick sees either
 * the old setup or the whole new one. The other blocks are left as they are, so a sentence enabled
 * earlier stays enabled.
 */
#include "QvLibC/NavMsg/QvNMEASimulatorProgramSentences.h"

#include "QvLibC/NavMsg/NMEA/QvNMEAPacket.h"
#include "QvLibC/NavMsg/QvNMEASimulatorPort.h"

void UseProgramSimulatorSentences(CNMEASimulatorPort& port)
{
    CCriticalSectionLock lock(port.Lock());
    port.Talkers.GPS = NMEATalkerId("GP");
    port.Boat().FixModeSetting = kNMEASimulatorFixAutomatic;
    CNMEASimulatorSentenceSettings& sentences = port.Sentences();

    CNMEASimulatorGSABlock& gsa = sentences.GSA;
    gsa.Interval = 5;
    // With this marker BuildGSA takes the fix type from the boat; the 3 on the next line counts
    // once ModeValue holds a letter.
    gsa.ModeValue = static_cast<char>(kNMEASimulatorDerived);
    gsa.FixTypeValue = 3;
    gsa.Enabled = true;
    gsa.Mode = gsa.FixType = gsa.PDOP = gsa.HDOP = gsa.VDOP = true;
    gsa.Decimals = 1;

    CNMEASimulatorGSVBlock& gsv = sentences.GSV;
    gsv.Interval = 5;
    gsv.Enabled = true;
    gsv.SentenceCount = gsv.SentenceNumber = gsv.SatellitesInView = gsv.PRN = gsv.Elevation = gsv.Azimuth =
        gsv.SignalToNoise = true;

    CNMEASimulatorRMCBlock& rmc = sentences.RMC;
    rmc.Interval = 1;
    rmc.StatusValue = 'A';
    rmc.ModeValue = 'A';
    rmc.Enabled = true;
    rmc.Latitude = rmc.Longitude = rmc.Speed = rmc.Course = true;
    rmc.Variation = false;
    rmc.Time = rmc.Date = rmc.Status = rmc.Mode = true;
    rmc.ValueDecimals = 1;
    rmc.PositionDecimals = 4;
    rmc.TimeDecimals = 1;
}
