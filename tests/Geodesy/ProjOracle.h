// ProjOracle.h: PROJ as an outside oracle for the geodesy tests.
//
// Runs a PROJ pipeline on (longitude, latitude, height) in radians and
// metres, or on geocentric metres. PROJ works in the ordinary right-handed
// earth-centred frame; the program's frame has Y negated, which the callers
// apply themselves. Numbers go into PROJ strings through std::to_chars, so
// the host locale never changes them.
#pragma once

#include <proj.h>

#include <array>
#include <charconv>
#include <stdexcept>
#include <string>

class ProjOracle {
public:
    explicit ProjOracle(const std::string& definition)
        : m_context(proj_context_create()), m_pipeline(proj_create(m_context, definition.c_str()))
    {
        if (m_pipeline == nullptr) {
            const std::string reason = proj_context_errno_string(m_context, proj_context_errno(m_context));
            proj_context_destroy(m_context);
            throw std::runtime_error("PROJ refused \"" + definition + "\": " + reason);
        }
    }
    ~ProjOracle()
    {
        proj_destroy(m_pipeline);
        proj_context_destroy(m_context);
    }
    ProjOracle(const ProjOracle&) = delete;
    ProjOracle& operator=(const ProjOracle&) = delete;

    std::array<double, 3> Forward(double u, double v, double w) const
    {
        const PJ_COORD result = proj_trans(m_pipeline, PJ_FWD, proj_coord(u, v, w, 0.0));
        return {result.v[0], result.v[1], result.v[2]};
    }
    std::array<double, 3> Inverse(double u, double v, double w) const
    {
        const PJ_COORD result = proj_trans(m_pipeline, PJ_INV, proj_coord(u, v, w, 0.0));
        return {result.v[0], result.v[1], result.v[2]};
    }

    // The shortest text that reads back as the same double.
    static std::string Number(double value)
    {
        char buffer[32];
        const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
        if (error != std::errc{}) throw std::runtime_error("number does not fit");
        return std::string(buffer, end);
    }

    // "+a=... +rf=..." for an ellipsoid given by its two defining values.
    static std::string Ellipsoid(double a, double inverseFlattening)
    {
        return "+a=" + Number(a) + " +rf=" + Number(inverseFlattening);
    }

private:
    PJ_CONTEXT* m_context;
    PJ* m_pipeline;
};
