// The sample payloads mutated (bits flipped, cut or grown to 0-1100
// characters, fill bits outside 0-5, characters outside the armour) through
// the de-armouring and the target list under the sanitizers: each message is
// either refused (no bits) or decoded within its buffer, and the list stays
// sorted. The loop is bounded and seeded.
#include "AisTestSupport.h"

#include "QvLibC/Base/QvErrors.h"
#include "QvLibC/Geodesy/QvGeodeticDatabase.h"
#include "QvLibC/Nav/QvAisTargetList.h"
#include "QvLibC/Nav/QvNavAlarmList.h"
#include "tests/support/ScopedLibrary.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace {

constexpr int32_t kAisMutations = 4000;
constexpr char kAisArmourChars[] = "0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVW`abcdefghijklmnopqrstuvw";

std::string MutateAisPayload(std::string payload, std::mt19937& random)
{
    switch (random() % 4) {
    case 0:   // a character replaced by another armour character
        if (!payload.empty()) payload[random() % payload.size()] = kAisArmourChars[random() % 64];
        break;
    case 1:   // a byte that is not armour
        if (!payload.empty()) payload[random() % payload.size()] = static_cast<char>(random() % 256);
        break;
    case 2:   // cut
        payload.resize(random() % (payload.size() + 1));
        break;
    default:  // grown, up to 1100 characters
        payload.resize(random() % 1101, kAisArmourChars[random() % 64]);
        break;
    }
    return payload;
}

TEST(AisMutations, RefusedOrDecodedWithinTheBuffer)
{
    ScopedLibrary library({{StartupSlot::CreateGeodeticDatabase, StartupEntry{&CreateGeodeticDatabase}}});
    const std::vector<AisFixtureMessage> samples = LoadAisFixtureMessages();
    ASSERT_EQ(samples.size(), 26U);
    CNavAlarmList alarms;
    CAisTargetList list(1000);
    list.alarmList = &alarms;
    std::mt19937 random(114);
    int32_t accepted = 0;
    for (int32_t i = 0; i < kAisMutations; ++i) {
        const AisFixtureMessage& sample = samples[static_cast<std::size_t>(i) % samples.size()];
        std::string payload = sample.payload;
        for (uint32_t m = random() % 4; m > 0; --m) payload = MutateAisPayload(payload, random);
        const int32_t fillBits = random() % 8 == 0 ? static_cast<int32_t>(random() % 20) - 7 : sample.fillBits;
        CAisBitBuffer buffer;
        int32_t error = -1;
        AisDearmourPayload(buffer, CStr(payload.data(), static_cast<int32_t>(payload.size())), fillBits, error);
        if (error != ErrNone) {
            ASSERT_EQ(buffer.bitCount, 0);
            continue;
        }
        ASSERT_GE(fillBits, 0);
        ASSERT_LE(fillBits, 5);
        ASSERT_LE(buffer.bitCount, kAisMaxMessageBits);
        ++accepted;
        CAisMessageSource source;
        source.time = 1000 + i;
        list.HandleMessage(source, buffer, error);
        ASSERT_TRUE(error == ErrNone || error == ErrConversion);
    }
    EXPECT_GT(accepted, kAisMutations / 4);
    for (int32_t i = 1; i < list.Count(); ++i) ASSERT_LT(list.Target(i - 1).mmsi, list.Target(i).mmsi);
}

} // namespace
