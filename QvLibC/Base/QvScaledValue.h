// QvScaledValue.h: reporting a value to a caller-supplied callback after
// scaling it (progress of the instrument link's NMEA transfers), and
// learning from the callback whether the user cancelled.
#pragma once

#include <cstdint>

// Handed to the callback.
struct ScaledValueEvent {
    uint32_t Tag = 0;             // copied from the binding
    float Value = 0.0f;           // as passed in
    float ScaledValue = 0.0f;     // Value * Scale + Offset, single precision
    uint32_t Extra = 0;           // copied from the binding
    void* Data = nullptr;         // passed through from the caller
    bool Cancel = false;          // false on the call; the callback sets it to stop the caller
};

// Supplied by the caller; a null Callback switches the binding off.
struct ScaledValueBinding {
    void (*Callback)(void* context, ScaledValueEvent* event) = nullptr;
    void* Context = nullptr;
    float Offset = 0.0f;
    uint32_t Reserved = 0;        // not read by ApplyScaledValue
    uint32_t Tag = 0;
    float Scale = 1.0f;
    uint32_t Extra = 0;
};

// result: ErrCancelled when the callback set Cancel, else 0 (also without a
// callback, which then is not called).
void ApplyScaledValue(const ScaledValueBinding& binding, float value, void* data, int32_t& result);
