// QvPolarDiagram.cpp. Sections: life and setters; boat speed; the file.
#include "QvLibC/Nav/QvPolarDiagram.h"

#include "QvLibC/Base/QvBufferedFileStream.h"
#include "QvLibC/Base/QvErrors.h"
#include "QvLibC/Base/QvException.h"
#include "QvLibC/Base/QvFileMode.h"
#include "QvLibC/Base/QvFileStream.h"
#include "QvLibC/Base/QvStreamFunctions.h"
#include "QvLibC/Base/QvUnitTable.h"
#include "QvLibC/Nav/QvWaypointGuids.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace {

constexpr char kTag[] = "Vaerlo4_PolarDiagram";
// Counts the characters without the terminating zero; reading and writing both use exactly this
// length.
constexpr int32_t kTagLength = 20;
constexpr float kNewDiagramMaximumKnots = 25.0f;
constexpr int32_t kSaveBufferSize = 8192;
// The least a curve can take in the file, 24 bytes with no points, which bounds a plausible curve
// count.
constexpr int64_t kCurveHeaderBytes = 5 * 4 + 4;   // five floats and the point count
constexpr int64_t kPointBytes = 8;

bool PolarValueFinite(float value)
{
    return std::isfinite(value);
}

int64_t BytesLeft(const CStream& stream)
{
    return std::max<int64_t>(0, stream.GetSize() - stream.GetPosition());
}

} // namespace

// A new diagram gets its own key and a maximum of 25 knots, about 12.86 m/s; loading replaces each
// only if the file's version stores it.
CPolarDiagram::CPolarDiagram()
    : m_key(CreateObjectGuid()),
      m_maximumSpeed(static_cast<float>(ConvertQuantity(kNewDiagramMaximumKnots, kUnitKnot, kUnitMetrePerSecond)))
{
}

CPolarDiagram::~CPolarDiagram() = default;

void CPolarDiagram::Rebuild()
{
    for (auto& curve : m_curves) curve->Rebuild();
}

// The callback runs before the rebuild, so a boat speed asked for inside it comes from the speed
// curves of the previous rebuild.
void CPolarDiagram::Changed()
{
    if (m_changeFunction != nullptr) m_changeFunction(m_changeContext, this);
    Rebuild();
}

void CPolarDiagram::SetLength(float length)
{
    if (length == m_length) return;
    m_length = length;
    m_modified = true;
    Changed();
}

// The request is only a lower bound: the stored maximum is raised to the fastest point, beat or
// run speed of the curves. Asking again for a value that was raised therefore recomputes and
// notifies again.
void CPolarDiagram::SetMaximumSpeed(float speed)
{
    if (speed == m_maximumSpeed) return;
    float maximum = speed;
    for (const auto& curve : m_curves) {
        // Speed made good divided by the cosine gives speed along the course: 3 m/s at pi/3 means
        // 6 m/s, so a request for 5 stores 6.
        maximum = std::max(maximum, curve->BeatVmg / std::cos(curve->BeatAngle));
        for (const CPolarPoint& point : curve->Points()) maximum = std::max(maximum, point.speed);
        // Beyond pi/2 the cosine is negative, hence the absolute value.
        maximum = std::max(maximum, std::fabs(curve->RunVmg / std::cos(curve->RunAngle)));
    }
    m_maximumSpeed = maximum;
    m_modified = true;
    Changed();
}

// Notifies and rebuilds even when the flag keeps its value; loading and saving rely on this to
// announce their success.
void CPolarDiagram::SetModified(bool modified)
{
    m_modified = modified;
    Changed();
}

void CPolarDiagram::SetName(const CStr& name)
{
    if (name.Equals(m_name)) return;
    m_name = name;
    m_modified = true;
    Changed();
}

void CPolarDiagram::SetChangeCallback(ChangeFunction function, void* context)
{
    m_changeFunction = function;
    m_changeContext = context;
}

// Takes ownership of a curve that must not be null, and builds its speed curve at once. Neither
// marks the diagram modified nor notifies. GetBoatSpeed needs the order by wind speed, so
// WindSpeed must not change after insertion.
CPolarCurve& CPolarDiagram::AddCurve(std::unique_ptr<CPolarCurve> curve)
{
    // After every curve of an equal wind speed: curves of one wind speed keep
    // the order they were added in, so a written and read diagram answers
    // the same boat speeds.
    auto position = std::upper_bound(m_curves.begin(), m_curves.end(), curve->WindSpeed,
                                     [](float w, const auto& c) { return w < c->WindSpeed; });
    CPolarCurve& added = **m_curves.insert(position, std::move(curve));
    added.Rebuild();
    return added;
}

// Interpolates linearly between the two curves around the wind speed. Below the first curve the
// speed shrinks in proportion to the wind: at 2 m/s with a first curve for 4, half its speed.
// Above the last curve that curve's speed holds unchanged.
float CPolarDiagram::GetBoatSpeed(float windSpeed, float windAngle)
{
    if (m_curves.empty()) return 0.0f;
    CPolarCurve& first = *m_curves.front();
    CPolarCurve& last = *m_curves.back();
    if (windSpeed < first.WindSpeed) {
        if (!first.Reaches(windAngle)) return 0.0f;
        return static_cast<float>(windSpeed / first.WindSpeed * first.SpeedAt(windAngle));
    }
    // A single curve must be answered here, because the search below needs a pair.
    if (windSpeed > last.WindSpeed || m_curves.size() == 1) {
        if (!last.Reaches(windAngle)) return 0.0f;
        return static_cast<float>(last.SpeedAt(windAngle));
    }
    // Stops at the last pair at the latest. With curves at 4, 6 and 8, a wind of 7 gives i = 1 and
    // t = 0.5; a wind of exactly 6 gives i = 0 and t = 1.
    std::size_t i = 0;
    while (i + 2 < m_curves.size() && !(windSpeed <= m_curves[i + 1]->WindSpeed)) ++i;
    CPolarCurve& lower = *m_curves[i];
    CPolarCurve& upper = *m_curves[i + 1];
    if (!lower.Reaches(windAngle)) return 0.0f;
    const float span = upper.WindSpeed - lower.WindSpeed;
    // Two curves at one wind speed: the lower one alone (no division by 0).
    const float t = span > 0.0f ? (windSpeed - lower.WindSpeed) / span : 0.0f;
    return static_cast<float>((1.0f - t) * lower.SpeedAt(windAngle) + t * upper.SpeedAt(windAngle));
}

// -- the file --

void CPolarDiagram::LoadFile(const CStr& path, int32_t& error)
{
    uint32_t version = 0;
    {
        // The inner scope ends the reader's hold on the file before SaveFile opens the same path.
        CFileStream file(path, kFileModeReadShareRead, error);
        if (error != ErrNone) return;
        m_filePath = path;
        ReadFile(file, version, error);
        if (error != ErrNone) return;
        if (version != kVersionCurrent) {
            // Closed explicitly so that a close error stops the load before the old file is
            // rewritten.
            file.Close(error);
            if (error != ErrNone) return;
        }
    }
    // An older file is rewritten at once in the current format, which also stores the key it
    // lacked.
    if (version != kVersionCurrent && !path.IsEmpty()) {
        SaveFile(path, error);   // clears the modified flag on success
        return;
    }
    // The setters used while reading may have raised the flag.
    SetModified(false);
}

void CPolarDiagram::ReadFile(CStream& stream, uint32_t& version, int32_t& error)
{
    // Both exception types become an error code; curves added before the failure stay in the
    // diagram.
    try {
        ReadContents(stream, version, error);
    } catch (const CException&) {
        error = ErrUnknown;
    } catch (const std::bad_alloc&) {
        error = ErrUnknown;
    }
    // Whatever was read is usable: every curve gets its speed curve.
    Rebuild();
}

// Version 1000 holds neither maximum speed nor key, 1001 adds the maximum, the current one both; a
// value the file lacks stays as it was. SetMaximumSpeed and SetLength may run the change callback
// in mid-read.
void CPolarDiagram::ReadContents(CStream& stream, uint32_t& version, int32_t& error)
{
    version = 0;
    if (!StreamReadSignature(stream, kTag, kTagLength, error)) return;
    if (!StreamRead32(stream, version, error)) return;
    if (version != kVersion1000 && version != kVersion1001 && version != kVersionCurrent) {
        error = version > kVersionCurrent ? ErrFileVersionNewer : ErrFileVersionUnknown;
        return;
    }
    CStr name;
    if (!StreamReadString(stream, name, error)) return;
    m_name = name;
    float value = 0.0f;
    if (version != kVersion1000) {
        if (!StreamRead32c(stream, value, error)) return;
        if (!PolarValueFinite(value)) { error = ErrFileFormat; return; }
        SetMaximumSpeed(value);
    }
    if (!StreamRead32c(stream, value, error)) return;
    if (!PolarValueFinite(value)) { error = ErrFileFormat; return; }
    SetLength(value);
    if (version == kVersionCurrent && !StreamRead128(stream, m_key, error)) return;
    uint32_t curveCount = 0;
    if (!StreamRead32(stream, curveCount, error)) return;
    // Dividing the bytes left avoids overflow in a product: 100 bytes allow at most 4 curves.
    if (static_cast<int64_t>(curveCount) > BytesLeft(stream) / kCurveHeaderBytes) {
        error = ErrFileFormat;
        return;
    }
    for (uint32_t i = 0; i < curveCount; ++i)
        if (!ReadCurve(stream, error)) return;
}

bool CPolarDiagram::ReadCurve(CStream& stream, int32_t& error)
{
    auto curve = std::make_unique<CPolarCurve>(0.0f);
    // The order of this table is the order in the file and must match WriteFile.
    float* const fields[] = {&curve->WindSpeed, &curve->BeatAngle, &curve->BeatVmg, &curve->RunVmg, &curve->RunAngle};
    for (float* field : fields) {
        if (!StreamRead32c(stream, *field, error)) return false;
        if (!PolarValueFinite(*field)) { error = ErrFileFormat; return false; }
    }
    uint32_t pointCount = 0;
    if (!StreamRead32(stream, pointCount, error)) return false;
    if (static_cast<int64_t>(pointCount) > BytesLeft(stream) / kPointBytes) {
        error = ErrFileFormat;
        return false;
    }
    for (uint32_t i = 0; i < pointCount; ++i) {
        CPolarPoint point;
        if (!StreamRead32c(stream, point.angle, error) || !StreamRead32c(stream, point.speed, error)) return false;
        if (!PolarValueFinite(point.angle) || !PolarValueFinite(point.speed)) { error = ErrFileFormat; return false; }
        curve->AddPoint(point);
    }
    // Only a completely read curve joins the diagram; an earlier return destroys the partial one.
    AddCurve(std::move(curve));
    return true;
}

void CPolarDiagram::SaveFile(const CStr& path, int32_t& error)
{
    // The create mode replaces the file only at a successful close, so a
    // failed save leaves the previous file whole; nothing is deleted.
    CBufferedFileStream file(path, kFileModeCreate, kSaveBufferSize, error);
    if (error != ErrNone) return;
    WriteFile(file, error);
    int32_t closeError = ErrNone;
    file.Close(true, closeError);
    // A write error takes precedence over the close error.
    if (error == ErrNone) error = closeError;
    if (error == ErrNone) SetModified(false);
}

void CPolarDiagram::WriteFile(CStream& stream, int32_t& error) const
{
    error = ErrNone;
    // Each && stops at the first failed write, and ok then keeps both loops from running on.
    bool ok = StreamWriteBuffer(stream, kTag, kTagLength, error) && StreamWrite32(stream, kVersionCurrent, error) &&
              StreamWriteString(stream, m_name, error) && StreamWrite32c(stream, m_maximumSpeed, error) &&
              StreamWrite32c(stream, m_length, error) && StreamWrite128(stream, m_key, error) &&
              StreamWrite32(stream, static_cast<uint32_t>(m_curves.size()), error);
    for (std::size_t c = 0; ok && c < m_curves.size(); ++c) {
        const CPolarCurve& curve = *m_curves[c];
        ok = StreamWrite32c(stream, curve.WindSpeed, error) && StreamWrite32c(stream, curve.BeatAngle, error) &&
             StreamWrite32c(stream, curve.BeatVmg, error) && StreamWrite32c(stream, curve.RunVmg, error) &&
             StreamWrite32c(stream, curve.RunAngle, error) &&
             StreamWrite32(stream, static_cast<uint32_t>(curve.Points().size()), error);
        for (std::size_t p = 0; ok && p < curve.Points().size(); ++p)
            ok = StreamWrite32c(stream, curve.Points()[p].angle, error) &&
                 StreamWrite32c(stream, curve.Points()[p].speed, error);
    }
}
