// QvNavTxtAssembly.h: collects the sentences of one multi-sentence TXT
// message of one port and talker, in order (1 of n, 2 of n, ...).
#pragma once

#include "QvLibC/Base/QvStr.h"
#include "QvLibC/NavMsg/NMEA/QvNMEASentenceData.h"

#include <cstdint>

class CNavTxtAssembly {
public:
    // True when the sentence was taken: a sentence 1 (re)starts the message,
    // the next number of the same identifier and total continues it; any
    // other sentence resets the assembly and is dropped. The texts are joined
    // without a separator.
    bool Add(const NMEATXTData& r);
    bool IsComplete() const { return total > 0 && last == total; }

    int32_t identifier = 0;
    int32_t source = 0;
    int32_t total = 0;
    int32_t last = 0;
    CStr talker;
    CStr text;
};
