/*
 * Hands a value and its scaled form to an optional callback, which may cancel.
 */
#include "QvLibC/Base/QvScaledValue.h"

#include "QvLibC/Base/QvErrors.h"

void ApplyScaledValue(const ScaledValueBinding& binding, float value, void* data, int32_t& result)
{
    result = ErrNone;
    if (binding.Callback == nullptr) return;
    ScaledValueEvent event;
    event.Tag = binding.Tag;
    event.Value = value;
    // Value 3 with scale 2 and offset 1 gives 7.
    event.ScaledValue = value * binding.Scale + binding.Offset;
    event.Extra = binding.Extra;
    event.Data = data;
    binding.Callback(binding.Context, &event);
    if (event.Cancel) result = ErrCancelled;
}
