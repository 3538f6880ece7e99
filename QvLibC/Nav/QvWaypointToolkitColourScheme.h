// QvWaypointToolkitColourScheme.h: the toolkit's CColourScheme behind the
// waypoint model's colour-scheme seam.
#pragma once

#include "QvLibC/Nav/QvWaypointColourScheme.h"

#include <cstdint>
#include <memory>
#include <vector>

class CColourScheme;

class CWaypointToolkitColourScheme final : public CWaypointColourScheme {
public:
    // The scheme is borrowed and must outlive this adapter.
    explicit CWaypointToolkitColourScheme(CColourScheme& scheme);
    ~CWaypointToolkitColourScheme() override;

    bool IsNightMode() const override;
    void DimBitmap(CBmp32& bitmap) const override;
    void RegisterColour(uint32_t& colour) override;
    void UnregisterColour(uint32_t& colour) override;
    void AddModeCallback(ModeCallback callback) override;
    void RemoveModeCallback(ModeCallback callback) override;

private:
    // One waypoint-model callback as a listener of the scheme.
    struct Forward {
        ModeCallback callback;
        void OnModeChanged(CColourScheme& scheme, int32_t mode);
    };

    CColourScheme* m_scheme;                          // borrowed
    std::vector<std::unique_ptr<Forward>> m_forwards;  // the objects the scheme's listeners are bound to
};
