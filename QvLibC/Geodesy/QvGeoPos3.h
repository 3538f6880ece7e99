// QvGeoPos3.h: a geographic position with height: latitude and longitude in
// radians (north and east positive), height in metres above the ellipsoid.
#pragma once

struct CGeoPos3 {
    double latitude = 0.0;
    double longitude = 0.0;
    double height = 0.0;
};
