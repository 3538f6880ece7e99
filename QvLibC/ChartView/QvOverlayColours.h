// QvOverlayColours.h: the colour variables shared by the overlay painters
// (text labels, chart annotations, the track layer, the waypoint layer).
//
// Each ARGB variable (0xAARRGGBB, alpha 0 draws nothing) is registered with
// the colour scheme by InitWaypointLayer, so night mode dims it in place;
// the text colours (0x00BBGGRR, for the device context's text output) are
// colour entries with their day value. Painters read the members as they
// draw; nothing but the colour scheme writes them. The members are in the
// order the scheme registers them; the start values are the day values.
#pragma once

#include <cstdint>

struct COverlayColours {
    // ARGB, registered with CColourScheme::RegisterColour in this order.
    uint32_t labelFrame = 0xFF000000;         // frame and leader line of DrawTextLabel
    uint32_t plainWhite = 0xFFFFFFFF;         // registered only
    uint32_t positionCircle = 0xFFFF0000;     // position circle and anchor outline
    uint32_t anchorFill = 0x80FF4040;         // position circle's anchor fill
    uint32_t centreDot = 0xFF000000;          // position circle's centre dot
    uint32_t needleDark = 0xC0000000;         // compass needle outlines and left half
    uint32_t needleLight = 0xC0FFFFFF;        // compass needle right half
    uint32_t infoBoxFill = 0x9FFFFFFF;        // cursor and measurement label boxes
    uint32_t infoBoxFrame = 0x1F000000;       // their frames, separators, the cursor's leader
    uint32_t measureLine = 0xAF0000A0;        // cursor line, measurement legs, middle marker
    uint32_t markerHalo = 0xFFFFFFFF;         // measurement marker halos
    uint32_t logbookMarker = 0xFF00007F;      // logbook marker
    uint32_t logbookHalo = 0xFFFFFFFF;        // logbook halo squares
    uint32_t scaleFill = 0xFFFFFFFF;          // scale bar
    uint32_t scaleBoxFill = 0x9FFFFFFF;       // scale bar background box
    uint32_t scaleBlack = 0xFF000000;         // scale bar frame, ticks, blocks and text
    uint32_t trackHalo = 0xC0FFFFFF;          // side lines of track segments
    uint32_t plainRed = 0xFFFF0000;           // registered only
    uint32_t nameLabelFill = 0xC0C0FFC0;      // track name labels
    uint32_t paleRedFill = 0xC0F0C0C0;        // registered only
    uint32_t timeLabelFill = 0xC0C0C0FF;      // track time labels
    uint32_t firstSpecialWaypoint = 0x80FF3F3F;    // selection frame, first special waypoint
    uint32_t secondSpecialWaypoint = 0x803FFF3F;   // selection frame, second special waypoint
    uint32_t selectionFill = 0x3F3F3FFF;      // selection frame of selected waypoints; selection box

    // Text colours 0x00BBGGRR, colour entries in this order.
    uint32_t labelText = 0x00000000;          // text of the track and annotation labels
    uint32_t whiteLabelText = 0x00FFFFFF;
    uint32_t infoText = 0x00000000;           // cursor and measurement labels
    uint32_t logbookText = 0x007F0000;        // logbook marker text (dark blue)
};

// The one set of overlay colours; lives as long as the program.
extern COverlayColours OverlayColours;

// The ARGB members in registration order, and the text colour members.
constexpr int32_t kOverlayArgbColourCount = 24;
constexpr int32_t kOverlayTextColourCount = 4;
uint32_t* OverlayArgbColour(COverlayColours& colours, int32_t index);
uint32_t* OverlayTextColour(COverlayColours& colours, int32_t index);
