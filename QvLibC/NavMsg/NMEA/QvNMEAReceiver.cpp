#include "QvLibC/NavMsg/NMEA/QvNMEAReceiver.h"

#include "QvLibC/NavMsg/NMEA/QvNMEAText.h"

namespace {

constexpr char kCarriageReturn = '\r';
constexpr char kLineFeed = '\n';
constexpr char kEscape = '^';

bool IsUpperLetter(char c) { return c >= 'A' && c <= 'Z'; }
bool IsDecimalDigit(char c) { return c >= '0' && c <= '9'; }
// Checksum and escape digits: upper case only; "*2c" drops the sentence.
bool IsHexDigit(char c) { return IsDecimalDigit(c) || (c >= 'A' && c <= 'F'); }

} // namespace

CNMEAReceiver::CNMEAReceiver(CNMEADeliveryCallback callback)
    : m_callback(callback)
{
}

void CNMEAReceiver::Reset()
{
    m_fieldLength = 0;
    m_checksum = 0;
    m_addressOpen = true;
    m_firstDigitExpected = true;
    m_letterCount = 0;
    m_previousState = State::WaitForStart;
    m_state = State::WaitForStart;
}

void CNMEAReceiver::Receive(const uint8_t* bytes, int32_t count, int64_t timeStamp)
{
    for (int32_t i = 0; i < count; ++i) {
        if (m_state == State::Fields && !m_addressOpen) {
            i = TakePlainRun(bytes, i, count);
            if (i == count) break;
        }
        const char c = static_cast<char>(bytes[i]);
        if (c == '$' || c == '!') {
            // In any state: a sentence cut short loses only itself, not the next one.
            StartSentence(timeStamp);
            continue;
        }
        switch (m_state) {
        case State::WaitForStart: break;
        case State::Talker: OnTalker(c); break;
        case State::Formatter: OnFormatter(c); break;
        case State::Manufacturer: OnManufacturer(c); break;
        case State::Fields:
        case State::ProprietaryData: OnFieldChar(c); break;
        case State::Escape: OnEscape(c); break;
        case State::Checksum: OnChecksum(c); break;
        case State::LineFeed: OnLineFeed(c); break;
        }
        // The checksum covers everything between the start character and
        // "*", escape sequences as transmitted.
        if (m_state != State::WaitForStart && m_state != State::Checksum)
            m_checksum = static_cast<uint8_t>(m_checksum ^ static_cast<uint8_t>(c));
    }
}

// The common case inside a standard sentence: a run of ordinary field
// characters, copied and summed without going through the state table. Stops
// at the first character with a meaning of its own (or one not allowed), or
// when the field is full; that character then takes the ordinary way.
int32_t CNMEAReceiver::TakePlainRun(const uint8_t* bytes, int32_t at, int32_t count)
{
    uint8_t checksum = m_checksum;
    int32_t length = m_fieldLength;
    while (at < count && length < kMaxFieldLength && IsNMEAAllowedChar(static_cast<char>(bytes[at]))) {
        m_field[length++] = static_cast<char>(bytes[at]);
        checksum ^= bytes[at];
        ++at;
    }
    m_checksum = checksum;
    m_fieldLength = length;
    return at;
}

void CNMEAReceiver::StartSentence(int64_t timeStamp)
{
    Reset();
    m_packet.Clear();
    m_packet.TimeStamp = timeStamp;
    SetState(State::Talker);
}

void CNMEAReceiver::SetState(State state)
{
    m_previousState = m_state;
    m_state = state;
}

// Talker: two upper-case letters, or "P" and a proprietary sentence. Digits
// are taken too: NMEA 2000 gateways send their source address as the talker
// ("$02MWV", "$24HDG").
void CNMEAReceiver::OnTalker(char c)
{
    if (!IsUpperLetter(c) && !IsDecimalDigit(c)) return Abort();
    if (m_letterCount == 0 && c == 'P') {
        m_packet.Talker = static_cast<uint8_t>('P');
        m_packet.Flags |= kNMEAFlagProprietary;
        m_letterCount = 0;
        return SetState(State::Manufacturer);
    }
    m_packet.Talker |= static_cast<uint32_t>(static_cast<uint8_t>(c)) << (8 * m_letterCount);
    if (++m_letterCount == 2) {
        m_letterCount = 0;
        SetState(State::Formatter);
    }
}

// Formatter: three letters; a third "Q" makes a query whose first two
// letters name the listener ("$GPECQ,RMC").
void CNMEAReceiver::OnFormatter(char c)
{
    if (!IsUpperLetter(c)) return Abort();
    if (m_letterCount == 2 && c == 'Q') {
        m_packet.Listener = m_packet.Formatter;
        m_packet.Formatter = 0;
        m_packet.Flags |= kNMEAFlagQuery;
        return SetState(State::Fields);
    }
    m_packet.Formatter |= static_cast<uint32_t>(static_cast<uint8_t>(c)) << (8 * m_letterCount);
    if (++m_letterCount == 3) SetState(State::Fields);
}

void CNMEAReceiver::OnManufacturer(char c)
{
    if (!IsUpperLetter(c)) return Abort();
    m_packet.Formatter |= static_cast<uint32_t>(static_cast<uint8_t>(c)) << (8 * m_letterCount);
    if (++m_letterCount == 3) SetState(State::ProprietaryData);
}

int32_t CNMEAReceiver::FieldLimit() const
{
    const bool proprietary = m_state == State::ProprietaryData || m_previousState == State::ProprietaryData;
    return proprietary ? kMaxProprietaryFieldLength : kMaxFieldLength;
}

void CNMEAReceiver::OnFieldChar(char c)
{
    const bool proprietary = m_state == State::ProprietaryData;
    if (c == ',' && !proprietary) {
        // The first comma ends the address, not a field.
        if (m_addressOpen) m_addressOpen = false;
        else if (!EndField()) Abort();
        return;
    }
    if (c == '*') {
        if (EndField()) SetState(State::Checksum);
        else Abort();
        return;
    }
    if (c == kCarriageReturn) {
        if (EndField()) SetState(State::LineFeed);
        else Abort();
        return;
    }
    // Anything else between the address and its comma ("$GPGGAX,...") would
    // end up in field 0: the address is malformed.
    if (m_addressOpen && !proprietary) return Abort();
    if (m_fieldLength >= FieldLimit()) return Abort();
    if (c == kEscape) {
        m_firstDigitExpected = true;
        return SetState(State::Escape);
    }
    if (!IsNMEAAllowedChar(c) && !(proprietary && c == ',')) return Abort();
    m_field[m_fieldLength++] = c;
}

void CNMEAReceiver::OnEscape(char c)
{
    if (!IsHexDigit(c)) return Abort();
    if (m_firstDigitExpected) {
        m_hexDigits[0] = c;
        m_firstDigitExpected = false;
        return;
    }
    m_field[m_fieldLength++] = static_cast<char>(HexDigitsToByte(m_hexDigits[0], c));
    m_firstDigitExpected = true;
    const State back = m_previousState;
    SetState(back);
}

void CNMEAReceiver::OnChecksum(char c)
{
    if (!IsHexDigit(c)) return Abort();
    if (m_firstDigitExpected) {
        m_hexDigits[0] = c;
        m_firstDigitExpected = false;
        return;
    }
    m_packet.Checksum = HexDigitsToByte(m_hexDigits[0], c);
    if (m_packet.Checksum != m_checksum) m_packet.Flags |= kNMEAFlagChecksumError;
    Deliver();
    Reset();
}

// A CR not followed by LF drops the sentence.
void CNMEAReceiver::OnLineFeed(char c)
{
    if (c == kLineFeed) Deliver();
    Reset();
}

bool CNMEAReceiver::EndField()
{
    const bool added = m_packet.Fields.Add(m_field, m_fieldLength);
    m_fieldLength = 0;
    return added;
}

void CNMEAReceiver::Deliver()
{
    m_callback(*this, m_packet);
}
