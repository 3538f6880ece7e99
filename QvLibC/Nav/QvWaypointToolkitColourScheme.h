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
    void AddModeCallback(ModeCallback callback, void* context) override;
    void RemoveModeCallback(ModeCallback callback, void* context) override;

private:
    struct Forward {
        ModeCallback callback;
        void* context;
    };
    static void ForwardModeChange(void* context, CColourScheme* scheme, int32_t mode);

    CColourScheme* m_scheme;                          // borrowed
    std::vector<std::unique_ptr<Forward>> m_forwards;  // the contexts the scheme calls back with
};
