// QvDatumParameters.h: the seven parameters of a datum in the program's
// stored form, which maps the datum's geocentric coordinates to WGS 84 in the
// program geocentric frame (Y towards 90 W, see QvGeocentric.h).
//
// From published coordinate-frame values (tX, tY, tZ m; rX, rY, rZ arc
// seconds; ds ppm; ordinary right-handed frame): dX = tX, dY = -tY, dZ = tZ,
// rX = -rX" k, rY = rY" k, rZ = -rZ" k with k = pi / 648000, scale = ds 1e-6 + 1.
#pragma once

struct CDatumParameters {
    double dX = 0.0, dY = 0.0, dZ = 0.0;   // translation, m
    double rX = 0.0, rY = 0.0, rZ = 0.0;   // rotations, rad
    double scale = 1.0;                    // 1.0 is no scale change

    // The stored form of published coordinate-frame parameters.
    static CDatumParameters FromPublished(double tX, double tY, double tZ, double rXSeconds,
                                          double rYSeconds, double rZSeconds, double dsPpm);

    // Exact comparison of all seven doubles.
    bool operator==(const CDatumParameters&) const = default;
};
