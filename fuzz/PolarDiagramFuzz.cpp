// Fuzz target PolarDiagram: a polar diagram file read from the input bytes.
// Whatever the bytes hold, reading ends with an error code or a diagram that
// answers boat speeds; a diagram read without error writes a file that reads
// back to the same bytes and answers the same boat speeds as the diagram
// first read.
#include "QvLibC/Base/QvErrors.h"
#include "QvLibC/Base/QvMemoryStream.h"
#include "QvLibC/Nav/QvPolarDiagram.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

void Check(bool condition)
{
    if (!condition) std::abort();
}

bool ReadInto(CPolarDiagram& diagram, CMemoryStream& stream, int32_t& error)
{
    uint32_t version = 0;
    Check(stream.Seek(0, 0, error) == 0 && error == ErrNone);
    diagram.ReadFile(stream, version, error);
    return error == ErrNone;
}

// Boat speeds over a grid of wind speeds and angles, the tabulated wind
// speeds of the diagram among them.
std::vector<float> BoatSpeeds(CPolarDiagram& diagram)
{
    std::vector<float> winds = {0.0f, 3.0f, 4.0f, 7.5f, 30.0f};
    for (int32_t i = 0; i < diagram.CurveCount() && i < 8; ++i) winds.push_back(diagram.Curve(i).WindSpeed);
    std::vector<float> speeds;
    for (const float wind : winds)
        for (const float angle : {0.0f, 0.8f, 0.9f, 0.95f, 1.6f, 3.1f}) speeds.push_back(diagram.GetBoatSpeed(wind, angle));
    return speeds;
}

// Equal bit for bit (a NaN answer equals the same NaN).
bool SameSpeeds(const std::vector<float>& a, const std::vector<float>& b)
{
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20)) return 0;
    CMemoryStream input;
    int32_t error = 0;
    if (size > 0) input.Write(data, static_cast<int32_t>(size), error);
    CPolarDiagram diagram;
    const bool read = ReadInto(diagram, input, error);
    const std::vector<float> speeds = BoatSpeeds(diagram);
    if (!read) return 0;
    CMemoryStream written;
    diagram.WriteFile(written, error);
    Check(error == ErrNone);
    CPolarDiagram again;
    Check(ReadInto(again, written, error));
    Check(SameSpeeds(BoatSpeeds(again), speeds));
    CMemoryStream rewritten;
    again.WriteFile(rewritten, error);
    Check(rewritten.GetSize() == written.GetSize() &&
          std::memcmp(rewritten.Memory(), written.Memory(), static_cast<std::size_t>(written.GetSize())) == 0);
    return 0;
}
