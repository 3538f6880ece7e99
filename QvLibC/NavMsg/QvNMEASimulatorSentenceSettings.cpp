/*
 * Finds the settings block that belongs to a sentence number, so that code can handle the
 * differing block types through their common base. A table holds one small function per sentence,
 * and the switch for all sentences goes through the same lookup.
 */
#include "QvLibC/NavMsg/QvNMEASimulatorSentenceSettings.h"

namespace {

using BlockOf = CNMEASimulatorBlock& (*)(CNMEASimulatorSentenceSettings&);

// In the order of NMEASimulatorSentence.
constexpr BlockOf kBlocks[kNMEASimulatorSentenceCount] = {
    [](CNMEASimulatorSentenceSettings& s) -> CNMEASimulatorBlock& { return s.DBK; },
    [](CNMEASimulatorSentenceSettings& s) -> CNMEASimulatorBlock& { return s.DBS; },
    [](CNMEASimulatorSentenceSettings& s) -> CNMEASimulatorBlock& { return s.DBT; },
    [](CNMEASimulatorSentenceSettings& s) -> CNMEASimulatorBlock& { return s.DPT; },
    [](CNMEASimulatorSentenceSettings& s) -> CNMEASimulatorBlock& { return s.GGA; },
    [](CNMEASimulatorSentenceSettings& s) -> CNMEASimulatorBlock& { return s.GLL; },
    [](CNMEASimulatorSentenceSettings& s) -> CNMEASimulatorBlock& { return s.GSA; },
    [](CNMEASimulatorSentenceSettings& s) -> CNMEASimulatorBlock& { return s.GSV; },
    [](CNMEASimulatorSentenceSettings& s) -> CNMEASimulatorBlock& { return s.HDG; },
    [](CNMEASimulatorSentenceSettings& s) -> CNMEASimulatorBlock& { return s.HDM; },
    [](CNMEASimulatorSentenceSettings& s) -> CNMEASimulatorBlock& { return s.HDT; },
    [](CNMEASimulatorSentenceSettings& s) -> CNMEASimulatorBlock& { return s.MWV; },
    [](CNMEASimulatorSentenceSettings& s) -> CNMEASimulatorBlock& { return s.RMC; },
    [](CNMEASimulatorSentenceSettings& s) -> CNMEASimulatorBlock& { return s.VHW; },
    [](CNMEASimulatorSentenceSettings& s) -> CNMEASimulatorBlock& { return s.VTG; },
    [](CNMEASimulatorSentenceSettings& s) -> CNMEASimulatorBlock& { return s.VWR; },
};

} // namespace

// The reference points into this object, so writing through it changes the settings. The index is
// not checked: the argument must be one of the sixteen enumerators. GGA, for example, has the
// value 4 and picks the fifth entry.
CNMEASimulatorBlock& CNMEASimulatorSentenceSettings::Block(NMEASimulatorSentence sentence)
{
    return kBlocks[static_cast<int32_t>(sentence)](*this);
}

void CNMEASimulatorSentenceSettings::EnableAll(bool enabled)
{
    // Intervals and field flags stay untouched, so switching off and on again keeps each block's
    // setup.
    for (int32_t i = 0; i < kNMEASimulatorSentenceCount; ++i)
        Block(static_cast<NMEASimulatorSentence>(i)).Enabled = enabled;
}
