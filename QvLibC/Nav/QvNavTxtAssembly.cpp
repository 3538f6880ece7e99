/*
 * Joins numbered text sentences, keeping the progress between calls; the next Add may clear or
 * replace a completed text.
 */
#include "QvNavTxtAssembly.h"

#include <cstring>

namespace {

// The sentence text is a fixed array and need not be terminated.
CStr AlarmSentenceText(const NMEATXTData& r)
{
    return CStr(r.text, static_cast<int32_t>(strnlen(r.text, sizeof r.text)));
}

} // namespace

bool CNavTxtAssembly::Add(const NMEATXTData& r)
{
    // A lone sentence (1 of 1) fails this test and ends in the reset below.
    if (r.total >= 2 && r.number == 1) {
        identifier = r.identifier;
        total = r.total;
        last = 1;
        text = AlarmSentenceText(r);
        return true;
    }
    // With 2 of 3 taken last, only 3 of 3 fits; a repeated 2 discards the text.
    if (total > 0 && r.identifier == identifier && r.total == total && r.number == last + 1 && r.number <= total) {
        last = r.number;
        text += AlarmSentenceText(r);
        return true;
    }
    identifier = 0;
    total = 0;
    last = 0;
    text.Clear();
    return false;
}
