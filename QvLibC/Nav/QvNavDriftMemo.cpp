/*
 * Holds a single search result under a key of eleven floats. ArgumentsOf builds the key, Find
 * compares it with the stored one, and Keep overwrites the one slot, so alternating between two
 * sets of arguments never hits.
 */
#include "QvLibC/Nav/QvNavDriftMemo.h"

#include <cstring>

// The arguments are floats only, so the struct has no padding and memcmp
// compares exactly the bits of the values.
static_assert(sizeof(CNavDriftMemo::Arguments) == 11 * sizeof(float));

CNavDriftMemo::Arguments CNavDriftMemo::ArgumentsOf(float heading, float run, float leewayFactor,
                                                    const CPolarVector& groundTrack, const CPolarVector& trueWind)
{
    Arguments arguments;
    arguments.heading = heading;
    arguments.run = run;
    arguments.leewayFactor = leewayFactor;
    arguments.ground[0] = groundTrack.X();
    arguments.ground[1] = groundTrack.Y();
    arguments.ground[2] = groundTrack.Length();
    arguments.ground[3] = groundTrack.Angle();
    arguments.trueWind[0] = trueWind.X();
    arguments.trueWind[1] = trueWind.Y();
    arguments.trueWind[2] = trueWind.Length();
    arguments.trueWind[3] = trueWind.Angle();
    return arguments;
}

const CNavDriftMemo::Answer* CNavDriftMemo::Find(const Arguments& arguments) const
{
    // m_kept is tested first because the zeroed initial key could equal real arguments. Comparing
    // bits also lets a NaN match an identical NaN, which == would not.
    if (!m_kept || std::memcmp(&arguments, &m_arguments, sizeof(Arguments)) != 0) return nullptr;
    return &m_answer;
}

void CNavDriftMemo::Keep(const Arguments& arguments, const Answer& answer)
{
    m_arguments = arguments;
    m_answer = answer;
    m_kept = true;
}
