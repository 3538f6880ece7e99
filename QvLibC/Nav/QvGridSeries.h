// QvGridSeries.h: one quantity of a grid file as a series of time steps,
// each holding a value (scalar) or a pair (u east, v north: vector) per cell
// with a mask of valid cells; and its samplers.
//
// Times are DateTime values (days since 1899-12-30). Samplers return true
// when they produced a value and write 0 (or (0, 0)) otherwise. Values are
// linear in time between the two steps around t and bilinear in space
// between the four cells around a position. Every index is checked against
// the arrays: steps are accepted only when their mask and values fit the
// geometry, in strictly increasing time.
#pragma once

#include "QvLibC/Base/QvDateTime.h"
#include "QvLibC/Geodesy/QvGeoPos.h"
#include "QvLibC/Geometry/QvPoint2F.h"
#include "QvLibC/Nav/QvGridGeometry.h"

#include <cstdint>
#include <memory>
#include <vector>

struct CGridStep {
    DateTime time = 0.0;
    int32_t rowStride = 0;           // cells per row of `values` (pairs for vectors)
    std::vector<uint8_t> mask;       // C x R, row-major, 0 = no value; empty: every cell valid
    std::vector<float> values;       // one float (scalar) or two (vector) per cell
};

class CGridSeries {
public:
    enum Kind : int32_t { Wind = 2, Current = 3 };
    enum class Values { Scalar, Vector };

    // The geometry is shared by the series of one file (and borrowed).
    CGridSeries(int32_t kind, Values values, const CGridGeometry& geometry, float scale, bool hasData = true)
        : m_kind(kind), m_values(values), m_geometry(&geometry), m_scale(scale), m_hasData(hasData)
    {
    }

    int32_t Kind() const { return m_kind; }
    bool HasData() const { return m_hasData; }
    float Scale() const { return m_scale; }
    const CGridGeometry& Geometry() const { return *m_geometry; }
    int32_t StepCount() const { return static_cast<int32_t>(m_steps.size()); }
    DateTime StepTime(int32_t step) const { return m_steps[static_cast<std::size_t>(step)]->time; }

    // ErrFileFormat (and the step is dropped) when its arrays do not fit the
    // geometry or its time is not after the last step's.
    void AddStep(std::unique_ptr<CGridStep> step, int32_t& error);

    bool GetScalarAtCell(float& value, int32_t column, int32_t row, DateTime t) const;
    bool GetScalarAtPosition(float& value, const CGeoPos& position, DateTime t) const;
    bool SampleScalarStep(float& value, const CGeoPos& position, int32_t step) const;
    bool GetVectorAtCell(CPoint2F& vector, int32_t column, int32_t row, DateTime t) const;
    bool GetVectorAtPosition(CPoint2F& vector, const CGeoPos& position, DateTime t) const;
    bool SampleVectorStep(CPoint2F& vector, const CGeoPos& position, int32_t step) const;
    bool InterpolateVectorStep(CPoint2F& vector, float x, float y, int32_t step) const;
    bool GetVectorAtGridPoint(CPoint2F& vector, float x, float y, DateTime t) const;

    // How the chart view shows the series: only shown series are drawn, in
    // this colour (ARGB).
    bool Shown = true;
    uint32_t Colour = 0xFF000000;

private:
    // The two steps around t and the weight of the second.
    bool Bracket(DateTime t, int32_t& first, float& weight) const;
    bool ValidCell(const CGridStep& step, int32_t column, int32_t row) const;
    std::size_t ValueIndex(const CGridStep& step, int32_t column, int32_t row) const;
    bool ScalarStepAt(float& value, double x, double y, int32_t step) const;

    int32_t m_kind;
    Values m_values;
    const CGridGeometry* m_geometry;   // borrowed
    float m_scale;
    bool m_hasData;
    std::vector<std::unique_ptr<CGridStep>> m_steps;
};

// The vector with its length times the scale and its direction kept.
CPoint2F ScaleGridVector(const CPoint2F& vector, float scale);
