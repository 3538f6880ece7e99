// QvNavMsgWind.h: the apparent wind as a vector relative to the bow.
#pragma once

#include "QvLibC/NavMsg/QvNavMsgSourceArbitration.h"

struct CNavMsgWind {
    float speed = kNavMsgNoValue;                 // metres per second
    float direction = kNavMsgNoValue;             // radians clockwise from the bow, toward which the air moves
};
