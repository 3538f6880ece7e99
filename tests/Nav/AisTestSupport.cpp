/*
 * Supplies AIS messages to tests in two ways. Real payloads are read from a fixture file on first
 * use, kept for the life of the process and de-armoured on request by number; synthetic ones are
 * assembled by setting bits in a buffer. The writer ORs bits in, so a field written twice holds
 * the union of both values.
 */
#include "AisTestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

std::vector<AisFixtureMessage> LoadAisFixtureMessages()
{
    std::ifstream file(std::string(QV_SOURCE_DIR) + "/tests/fixtures/ais/typeexamples.nmea");
    std::vector<AisFixtureMessage> messages;
    std::string line;
    while (std::getline(file, line)) {
        // !AIVDM,1,1,,A,<payload>,<fill>*hh,...
        std::vector<std::string> fields;
        std::stringstream stream(line);
        for (std::string field; std::getline(stream, field, ',');) fields.push_back(field);
        // Skipped lines do not count, so AisFixtureBuffer's number is the position among the kept
        // messages.
        if (fields.size() < 7) continue;
        // A field such as "0*1C" is cut to "0"; stoi throws if no number leads the field.
        messages.push_back({fields[5], std::stoi(fields[6].substr(0, fields[6].find('*')))});
    }
    return messages;
}

CAisBitBuffer AisFixtureBuffer(int32_t line)
{
    static const std::vector<AisFixtureMessage> messages = LoadAisFixtureMessages();
    CAisBitBuffer buffer;
    if (line < 1 || line > static_cast<int32_t>(messages.size())) {
        ADD_FAILURE() << "no fixture line " << line;
        return buffer;
    }
    const AisFixtureMessage& message = messages[static_cast<std::size_t>(line - 1)];
    int32_t error = -1;
    AisDearmourPayload(buffer, CStr(message.payload.c_str()), message.fillBits, error);
    EXPECT_EQ(error, 0) << message.payload;
    return buffer;
}

CAisBitWriter::CAisBitWriter(int32_t bits)
{
    m_buffer.bitCount = bits;
    // Rounds up, so 37 bits take 5 bytes.
    m_buffer.byteCount = (bits + 7) / 8;
}

CAisBitWriter& CAisBitWriter::Put(int32_t first, int32_t count, int64_t value)
{
    for (int32_t i = 0; i < count; ++i) {
        const int32_t bit = first + i;
        const bool set = (static_cast<uint64_t>(value) >> (count - 1 - i)) & 1U;
        if (set && bit < 8 * kAisMaxMessageBytes) m_buffer.bytes[static_cast<std::size_t>(bit / 8)] |= static_cast<uint8_t>(0x80U >> (bit % 8));
    }
    return *this;
}

CAisBitWriter& CAisBitWriter::PutText(int32_t first, const char* text)
{
    for (int32_t i = 0; text[i] != 0; ++i) {
        const int c = static_cast<unsigned char>(text[i]);
        // 'A' (65) becomes 1, while '0' (48) stays 48.
        Put(first + 6 * i, 6, c >= 64 ? c - 64 : c);
    }
    return *this;
}
