// QvPoint3D.h: a space point in metres, double precision.
//
// Either geocentric (the program's frame: X towards latitude 0 longitude 0,
// Y towards latitude 0 longitude 90 degrees west, Z towards the north pole) or
// local horizontal (x north, y east, z up); the owner of the value says which.
#pragma once

struct CPoint3D {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
};
