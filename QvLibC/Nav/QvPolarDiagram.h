// QvPolarDiagram.h: how fast a sailing boat goes through the water for a
// true wind speed and a true wind angle, with its file.
//
// Units: speeds m/s, angles radians from the bow (0..pi; callers pass the
// absolute angle), length metres. One curve per tabulated wind speed, in
// ascending wind speed.
//
// File (little-endian, no padding, texts without terminator):
//   "Vaerlo4_PolarDiagram" (20 bytes), version u32 (0x01000000, 0x01000001,
//   0x02000001 = current), name (u32 length + bytes), maximum speed f32 (not
//   in 1.0.0.0), length f32, key (16 bytes, only in 2.0.0.1), curve count u32,
//   curves: wind speed, beat angle, beat VMG, run VMG, run angle (f32 each),
//   point count u32, then per point angle and boat speed (f32).
// The reader is bounded by the file: a count that the bytes left cannot hold
// is a format error before anything is allocated for it, and values that
// are not finite are refused.
#pragma once

#include "QvLibC/Base/QvGuid.h"
#include "QvLibC/Base/QvObject.h"
#include "QvLibC/Base/QvStr.h"
#include "QvLibC/Nav/QvPolarCurve.h"

#include <cstdint>
#include <memory>
#include <vector>

class CStream;

class CPolarDiagram : public CObject {
public:
    static constexpr uint32_t kVersion1000 = 0x01000000;
    static constexpr uint32_t kVersion1001 = 0x01000001;
    static constexpr uint32_t kVersionCurrent = 0x02000001;
    using ChangeFunction = void (*)(void* context, CPolarDiagram* diagram);

    // Length 10 m, maximum speed 25 kn, a new key, no curves.
    CPolarDiagram();
    ~CPolarDiagram() override;
    CPolarDiagram(const CPolarDiagram&) = delete;
    CPolarDiagram& operator=(const CPolarDiagram&) = delete;

    float Length() const { return m_length; }
    float MaximumSpeed() const { return m_maximumSpeed; }
    const GUID& Key() const { return m_key; }
    const CStr& Name() const { return m_name; }
    const CStr& FilePath() const { return m_filePath; }
    bool Modified() const { return m_modified; }
    int32_t CurveCount() const { return static_cast<int32_t>(m_curves.size()); }
    const CPolarCurve& Curve(int32_t index) const { return *m_curves[static_cast<std::size_t>(index)]; }

    // The boat speed (m/s) at a true wind speed (m/s) and angle (radians).
    // Without curves: 0.
    float GetBoatSpeed(float windSpeed, float windAngle);

    // Each setter: nothing when equal; else store, mark modified, call the
    // change callback and rebuild the speed curves.
    void SetLength(float length);
    // Raised to at least every boat speed the diagram holds.
    void SetMaximumSpeed(float speed);
    void SetModified(bool modified);
    void SetName(const CStr& name);
    void SetChangeCallback(ChangeFunction function, void* context);
    // Adds a curve (kept in wind-speed order) and rebuilds it; the diagram owns it.
    CPolarCurve& AddCurve(std::unique_ptr<CPolarCurve> curve);

    // An older version is written back in the current one (to a temporary
    // file renamed over the original, so a failed rewrite keeps the
    // original); the modified flag is then clear.
    void LoadFile(const CStr& path, int32_t& error);
    // From the stream's position; the curves read before an error stay.
    void ReadFile(CStream& stream, uint32_t& version, int32_t& error);
    void SaveFile(const CStr& path, int32_t& error);
    void WriteFile(CStream& stream, int32_t& error) const;

private:
    void Rebuild();
    void Changed();
    void ReadContents(CStream& stream, uint32_t& version, int32_t& error);
    bool ReadCurve(CStream& stream, int32_t& error);

    float m_length = 10.0f;
    CStr m_filePath;
    GUID m_key;
    float m_maximumSpeed = 0.0f;
    bool m_modified = false;
    CStr m_name;
    std::vector<std::unique_ptr<CPolarCurve>> m_curves;   // ascending wind speed
    ChangeFunction m_changeFunction = nullptr;
    void* m_changeContext = nullptr;
};
