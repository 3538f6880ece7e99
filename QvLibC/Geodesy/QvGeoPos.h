// QvGeoPos.h: a geographic position, latitude then longitude in radians,
// north and east positive. Handed between subsystems on WGS 84 unless a datum
// travels with it.
#pragma once

struct CGeoPos {
    double latitude = 0.0;
    double longitude = 0.0;
};
