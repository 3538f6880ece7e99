// Helpers of the AIS tests: the fixture messages and bit buffers built field by field.
#pragma once

#include "QvLibC/NavMsg/QvAisBitBuffer.h"

#include <cstdint>
#include <string>
#include <vector>

struct AisFixtureMessage {
    std::string payload;
    int32_t fillBits = 0;
};

// The payloads of tests/fixtures/ais/typeexamples.nmea, in file order.
std::vector<AisFixtureMessage> LoadAisFixtureMessages();

// The fixture message of that line (1-based), de-armoured.
CAisBitBuffer AisFixtureBuffer(int32_t line);

// Writes fields most significant bit first into a zeroed buffer of `bits` bits.
class CAisBitWriter {
public:
    explicit CAisBitWriter(int32_t bits);
    CAisBitWriter& Put(int32_t first, int32_t count, int64_t value);
    // 6-bit text from `first`: '@'..'_' and ' '..'?' as the standard's table.
    CAisBitWriter& PutText(int32_t first, const char* text);
    const CAisBitBuffer& Buffer() const { return m_buffer; }

private:
    CAisBitBuffer m_buffer;
};
