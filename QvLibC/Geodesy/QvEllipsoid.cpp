// QvEllipsoid.cpp: derivation of an ellipsoid's constants and series
// coefficients. Symbols as in the glossary of QvEllipsoid.h.
#include "QvLibC/Geodesy/QvEllipsoid.h"

#include <cmath>

namespace {

// Truncated series in e^2 (conformal latitude and meridian arc) and in e1
// (footpoint latitude); the order of the terms is that of the published
// formulas, so every record gets the same bits on every machine.
void SetConformalCoefficients(CEllipsoid& r)
{
    const double e2 = r.e2;
    const double e4 = e2 * e2;
    const double e6 = e4 * e2;
    const double e8 = e6 * e2;
    r.C2 = -(e2 / 2.0 + 5.0 * e4 / 24.0 + 3.0 * e6 / 32.0 + 281.0 * e8 / 5760.0);
    r.C4 = 5.0 * e4 / 48.0 + 7.0 * e6 / 80.0 + 697.0 * e8 / 11520.0;
    r.C6 = -(13.0 * e6 / 480.0 + 461.0 * e8 / 13440.0);
    r.C8 = 1237.0 * e8 / 161280.0;
    r.D2 = e2 / 2.0 + 5.0 * e4 / 24.0 + e6 / 12.0 + 13.0 * e8 / 360.0;
    r.D4 = 7.0 * e4 / 48.0 + 29.0 * e6 / 240.0 + 811.0 * e8 / 11520.0;
    r.D6 = 7.0 * e6 / 120.0 + 81.0 * e8 / 1120.0;
    r.D8 = 4279.0 * e8 / 161280.0;
}

void SetFootpointCoefficients(CEllipsoid& r)
{
    const double root = std::sqrt(1.0 - r.e2);
    const double e1 = (1.0 - root) / (1.0 + root);
    const double e1p2 = e1 * e1;
    const double e1p3 = e1p2 * e1;
    const double e1p4 = e1p3 * e1;
    r.F2 = 3.0 * e1 / 2.0 - 27.0 * e1p3 / 32.0;
    r.F4 = 21.0 * e1p2 / 16.0 - 55.0 * e1p4 / 32.0;
    r.F6 = 151.0 * e1p3 / 96.0;
    r.F8 = 1097.0 * e1p4 / 512.0;
}

void SetMeridianCoefficients(CEllipsoid& r)
{
    const double e2 = r.e2;
    const double e4 = e2 * e2;
    const double e6 = e4 * e2;
    r.M0 = 1.0 - e2 / 4.0 - 3.0 * e4 / 64.0 - 5.0 * e6 / 256.0;
    r.M2 = 3.0 * e2 / 8.0 + 3.0 * e4 / 32.0 + 45.0 * e6 / 1024.0;
    r.M4 = 15.0 * e4 / 256.0 + 45.0 * e6 / 1024.0;
    r.M6 = 35.0 * e6 / 3072.0;
}

} // namespace

void CEllipsoid::Set(EllipsoidKind kindValue, uint32_t codeValue, const char* nameText,
                     const char* regionText, const char* citationText, uint32_t classValue,
                     double semiMajorAxis, double inverseFlatteningValue)
{
    kind = kindValue;
    code = codeValue;
    name = nameText;
    region = regionText;
    citation = citationText;
    classLevel = classValue;
    a = semiMajorAxis;
    inverseFlattening = inverseFlatteningValue;

    f = 1.0 / inverseFlattening;
    b = a - f * a;
    e2 = 2.0 * f - f * f;
    e = std::sqrt(e2);
    ep2 = e2 / (1.0 - e2);
    SetConformalCoefficients(*this);
    SetFootpointCoefficients(*this);
    SetMeridianCoefficients(*this);
    rectifyingFactor = 1.0 / (M0 * a);
}

uint32_t PackEllipsoidCode(const char* code)
{
    uint32_t packed = 0;
    bool ended = false;
    for (int i = 0; i < 4; ++i) {
        if (!ended && code[i] == '\0') ended = true;
        const uint32_t byte = ended ? 0u : static_cast<unsigned char>(code[i]);
        packed = (packed << 8) | byte;
    }
    return packed;
}
