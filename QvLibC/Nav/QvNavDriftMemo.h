// QvNavDriftMemo.h: the last answer of the drift search by heading
// (SolveDriftFromHeadingAndRun), kept with the arguments it came from.
//
// The own ship runs that search on every update while heading, speed
// through water and wind are measured, and most updates bring no new value
// for any of its arguments (a compass or log sentence arrives once a second,
// an update may come more often). The search is a pure function of its
// arguments, so an answer found for arguments equal bit for bit is the
// answer again. Only answers that follow from the arguments alone are kept
// (see SolveDriftFromHeadingAndRun); the caller's starting values are not
// part of the key.
//
// Units as in QvNavVectorMath.h: radians, m/s, x north, y east.
#pragma once

#include "QvLibC/Geodesy/QvPolarVector.h"

class CNavDriftMemo {
public:
    // The arguments of one search: heading (rad), Run (m/s, as given, before
    // the search's own minimum), leeway factor, ground track and true wind
    // over ground as stored (x, y, length, angle).
    struct Arguments {
        float heading = 0.0f;
        float run = 0.0f;
        float leewayFactor = 0.0f;
        float ground[4] = {};
        float trueWind[4] = {};
    };
    // What the search sets: drift angle (rad), drift speed (m/s), water track.
    struct Answer {
        float driftAngle = 0.0f;
        float driftSpeed = 0.0f;
        CPolarVector waterTrack;
    };

    static Arguments ArgumentsOf(float heading, float run, float leewayFactor, const CPolarVector& groundTrack,
                                 const CPolarVector& trueWind);

    // The answer kept for exactly these arguments (every float equal bit for
    // bit, so 0 and -0 differ), or null.
    const Answer* Find(const Arguments& arguments) const;
    void Keep(const Arguments& arguments, const Answer& answer);
    void Forget() { m_kept = false; }

private:
    Arguments m_arguments;
    Answer m_answer;
    bool m_kept = false;
};
