// Real receiver and instrument logs (tests/fixtures/nmea, see its SOURCE.md)
// fed to the receiver in random chunk sizes. What must come out is decided
// here from the text itself, line by line, without the receiver: every
// sentence with a good checksum (and every one without a checksum that ends
// in CR LF) and nothing else, in order. The RMC and GGA values are checked
// against the fields converted by hand (std::from_chars), not against the
// field readers under test.
#include "NMEATestSupport.h"

#include "QvLibC/NavMsg/NMEA/QvNMEAParsers.h"
#include "QvLibC/NavMsg/NMEA/QvNMEAText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <optional>
#include <random>
#include <sstream>

namespace {

const std::filesystem::path kCaptures = std::filesystem::path(QV_SOURCE_DIR) / "tests/fixtures/nmea";

// ---- The oracle: which sentences a line holds --------------------------------------------

struct ExpectedSentence {
    std::string address;                 // "GPGGA", "PGRM", "GPECQ"
    // Holds at least one element, possibly empty. A proprietary sentence has exactly one: the
    // whole text after its four-character address, commas included.
    std::vector<std::string> fields;
};

// Plain range tests, so neither the locale nor a negative char from a log can affect the result.
bool IsUpper(char c) { return c >= 'A' && c <= 'Z'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsUpperHex(char c) { return IsDigit(c) || (c >= 'A' && c <= 'F'); }

// body: from after the start character up to (not including) "*" or the line end.
std::optional<ExpectedSentence> SplitBody(std::string_view body)
{
    ExpectedSentence s;
    // Tested before the standard form, because "PGRME,1.2" would also pass as a five-letter
    // address. Here it becomes address "PGRM" with the single field "E,1.2".
    if (body.size() >= 4 && body[0] == 'P' && IsUpper(body[1]) && IsUpper(body[2]) && IsUpper(body[3])) {
        const std::string_view data = body.substr(4);
        if (data.size() > 127) return std::nullopt;
        for (char c : data)
            if (!IsNMEAAllowedChar(c) && c != ',') return std::nullopt;
        s.address = std::string(body.substr(0, 4));
        s.fields.emplace_back(data);
        return s;
    }
    if (body.size() < 5) return std::nullopt;
    // The first two characters may be digits, the next three must be letters. A query such as
    // "GPECQ" fits the same pattern.
    for (int i = 0; i < 2; ++i)
        if (!IsUpper(body[i]) && !IsDigit(body[i])) return std::nullopt;
    for (int i = 2; i < 5; ++i)
        if (!IsUpper(body[i])) return std::nullopt;
    s.address = std::string(body.substr(0, 5));
    std::string_view rest = body.substr(5);
    // An address with nothing after it gives one empty field, the same result as an address
    // followed by a lone comma.
    if (rest.empty()) {
        s.fields.emplace_back();
        return s;
    }
    if (rest[0] != ',') return std::nullopt;
    rest.remove_prefix(1);
    size_t total = 0;
    // Splits at each comma, so n commas give n + 1 fields and a trailing comma adds an empty last
    // one.
    while (true) {
        const size_t comma = rest.find(',');
        const std::string_view field = rest.substr(0, comma);
        if (field.size() > 74) return std::nullopt;
        for (char c : field)
            if (!IsNMEAAllowedChar(c)) return std::nullopt;
        s.fields.emplace_back(field);
        // Each field costs one character more than its text: "A,,B" counts as 2 + 1 + 2 = 5
        // against the capacity.
        total += field.size() + 1;
        if (comma == std::string_view::npos) break;
        rest.remove_prefix(comma + 1);
    }
    // A sentence over either limit is rejected as a whole, not shortened.
    if (s.fields.size() > CNMEAFields::kMaxFields || total > CNMEAFields::kTextCapacity) return std::nullopt;
    return s;
}

uint8_t XorOf(std::string_view text)
{
    uint8_t sum = 0;
    for (char c : text) sum ^= static_cast<uint8_t>(c);
    return sum;
}

struct Oracle {
    std::vector<ExpectedSentence> good;
    // Counts only sentences that are well formed and carry two uppercase hex digits that do not
    // match; a malformed one is in neither tally.
    int badChecksums = 0;
};

// One line (without its LF); crlf: it ended in CR LF.
void ExpectFromLine(std::string_view line, bool crlf, Oracle& oracle)
{
    // A start character anywhere in the line begins a new segment. In "$GPGGA,12$GPRMC,...*hh" the
    // first segment has no asterisk and is followed by another, so it is dropped, and the second
    // is judged by itself.
    size_t start = line.find_first_of("$!");
    while (start != std::string_view::npos) {
        const size_t next = line.find_first_of("$!", start + 1);
        const std::string_view segment = line.substr(start + 1, next == std::string_view::npos ? line.npos : next - start - 1);
        const size_t star = segment.find('*');
        // The oracle does not decode escapes, so a capture containing one fails the test here and
        // is not compared against a wrong expectation.
        if (segment.find('^') != std::string_view::npos) {
            ADD_FAILURE() << "escape sequences are not in the captures; extend the oracle: " << segment;
        } else if (star != std::string_view::npos) {
            // May yield fewer than two characters when the line is cut short, hence the size test
            // below. Whatever follows the two digits is ignored, and with a checksum the kind of
            // line end does not matter.
            const std::string_view digits = segment.substr(star + 1, 2);
            const auto body = SplitBody(segment.substr(0, star));
            if (body && digits.size() == 2 && IsUpperHex(digits[0]) && IsUpperHex(digits[1])) {
                // The sum covers the text between the start character and the asterisk, without
                // either. stoi cannot throw here, as both digits have been checked.
                if (std::stoi(std::string(digits), nullptr, 16) == XorOf(segment.substr(0, star)))
                    oracle.good.push_back(*body);
                else
                    ++oracle.badChecksums;
            }
        } else if (next == std::string_view::npos && crlf) {
            // Without a checksum only the CR LF shows that the sentence is complete, so this holds
            // just for the last segment of such a line.
            if (const auto body = SplitBody(segment)) oracle.good.push_back(*body);
        }
        start = next;
    }
}

// Returns the bytes to feed and fills the oracle in the same pass, so that both come from the same
// lines; lines starting with '#' are left out of both.
std::string ReadCapture(const std::filesystem::path& path, Oracle& oracle)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream whole;
    whole << in.rdbuf();
    std::string kept;
    std::string line;
    std::istringstream lines(whole.str());
    while (std::getline(lines, line)) {
        if (!line.empty() && line[0] == '#') continue;
        const bool crlf = !line.empty() && line.back() == '\r';
        if (crlf) line.pop_back();
        ExpectFromLine(line, crlf, oracle);
        // getline has removed the LF, so the line end is put back as it was. A last line that had
        // no LF gains one.
        kept += line + (crlf ? "\r\n" : "\n");
    }
    return kept;
}

std::string AddressOf(const CNMEAPacket& p)
{
    std::string text;
    auto letters = [&](uint32_t packed) {
        // The letters are packed with the first in the lowest byte, and the loop stops when
        // nothing is left, so identifiers of different lengths need no length of their own.
        for (; packed != 0; packed >>= 8) text += static_cast<char>(packed & 0xFF);
    };
    letters(p.Talker);
    if (p.IsQuery()) {
        letters(p.Listener);
        text += 'Q';
    } else {
        letters(p.Formatter);
    }
    return text;
}

// ---- Hand conversion of the fields ------------------------------------------------------


std::optional<double> Number(const std::string& text)
{
    double value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be used up: "12.3x" is no number, although from_chars reads 12.3 from
    // it.
    if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
    return value;
}

bool AllDigits(std::string_view text)
{
    // The empty test is needed because all_of is true for an empty range.
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return IsDigit(c); });
}

// "ddmm.mmm" (degreeDigits 2) or "dddmm.mmm" (3) and its hemisphere letter.
std::optional<double> Coordinate(const std::string& value, const std::string& hemisphere, int degreeDigits,
                                 double limit, char positive, char negative)
{
    const size_t dot = value.find('.');
    const size_t whole = dot == std::string::npos ? value.size() : dot;
    // The digits before the dot must be exactly four for a latitude and five for a longitude. A
    // dot with nothing after it is rejected on the next line, unlike in TimeOfDay.
    if (whole != static_cast<size_t>(degreeDigits + 2) || !AllDigits(std::string_view(value).substr(0, whole))) return std::nullopt;
    if (dot != std::string::npos && !AllDigits(std::string_view(value).substr(dot + 1))) return std::nullopt;
    if (hemisphere.empty() || (hemisphere[0] != positive && hemisphere[0] != negative)) return std::nullopt;
    const double degrees = std::stoi(value.substr(0, degreeDigits));
    const auto minutes = Number(value.substr(degreeDigits));
    // The limit itself is allowed: 9000.000 passes as a latitude, 9000.001 does not.
    if (!minutes || *minutes >= 60 || degrees + *minutes / 60 > limit) return std::nullopt;
    // "5222.5" with N is 52 + 22.5 / 60 = 52.375 degrees, or 0.914116 rad; S and W make it
    // negative.
    return (hemisphere[0] == negative ? -1 : 1) * (degrees + *minutes / 60) * kRadPerDeg;
}

std::optional<double> TimeOfDay(const std::string& text)
{
    if (text.size() < 6 || !AllDigits(std::string_view(text).substr(0, 6))) return std::nullopt;
    const int h = std::stoi(text.substr(0, 2)), m = std::stoi(text.substr(2, 2)), s = std::stoi(text.substr(4, 2));
    if (h > 23 || m > 59 || s > 59) return std::nullopt;
    double fraction = 0;
    if (text.size() > 6) {
        if (text[6] != '.') return std::nullopt;
        if (text.size() > 7) {
            // Puts a zero before the text from the dot on, so ".25" is read as "0.25". A bare dot
            // skips this and counts as no fraction.
            std::string decimal = "0";
            decimal.append(text, 6);
            const auto f = Number(decimal);
            if (!f) return std::nullopt;
            fraction = *f;
        }
    }
    // A fraction of a day: 081836 is 29916 s, and 29916 / 86400 = 0.34625.
    return (h * 3600 + m * 60 + s + fraction) / 86400.0;
}

// A field beyond the end of a short sentence reads as empty, which the converters treat as no
// value.
std::string Field(const ExpectedSentence& s, size_t i) { return i < s.fields.size() ? s.fields[i] : std::string(); }

void CheckPosition(const ExpectedSentence& s, size_t latitudeField, bool valid, double latitude, bool lonValid,
                   double longitude)
{
    const auto lat = Coordinate(Field(s, latitudeField), Field(s, latitudeField + 1), 2, 90, 'N', 'S');
    const auto lon = Coordinate(Field(s, latitudeField + 2), Field(s, latitudeField + 3), 3, 180, 'E', 'W');
    // Validity must agree before the numbers are compared. A failed ASSERT leaves only this
    // helper; the caller goes on with its next check.
    ASSERT_EQ(valid, lat.has_value());
    ASSERT_EQ(lonValid, lon.has_value());
    if (lat) {
        EXPECT_NEAR(latitude, *lat, 1e-11);                  // 1e-11 rad ~ 0.06 mm
    }
    if (lon) {
        EXPECT_NEAR(longitude, *lon, 1e-11);
    }
}

void CheckTime(const ExpectedSentence& s, bool valid, double time)
{
    const auto expected = TimeOfDay(Field(s, 0));
    ASSERT_EQ(valid, expected.has_value());
    if (expected) {
        EXPECT_NEAR(time, *expected, 1e-8);                  // 1e-8 day ~ 1 ms
    }
}

void CheckRMC(const CNMEAPacket& packet, const ExpectedSentence& s)
{
    NMEARMCData r;
    NMEAParseRMC(packet, r);
    CheckTime(s, r.timeValid, r.time);
    CheckPosition(s, 2, r.latitudeValid, r.latitude, r.longitudeValid, r.longitude);
    const auto knots = Number(Field(s, 6));
    ASSERT_EQ(r.speedValid != 0, knots.has_value());
    if (knots) {
        // The relative part lets the tolerance grow with the float's rounding: at 10 knots it is
        // 2e-5 m/s.
        EXPECT_NEAR(r.speed, *knots * 0.5144445, 1e-5 + *knots * 1e-6);
    }
    const auto course = Number(Field(s, 7));
    ASSERT_EQ(r.courseValid != 0, course.has_value());
    if (course) {
        const double expected = std::remainder(*course * kRadPerDeg, 2 * std::numbers::pi);
        // The difference is folded once more because a course of 180 degrees may be +pi on one
        // side and -pi on the other; their distance of 2 pi becomes 0.
        EXPECT_NEAR(std::remainder(r.course - expected, 2 * std::numbers::pi), 0.0, 1e-5);
    }
}

void CheckGGA(const CNMEAPacket& packet, const ExpectedSentence& s)
{
    NMEAGGAData r;
    NMEAParseGGA(packet, r);
    CheckTime(s, r.timeValid, r.time);
    // The position starts at field 1, not 2 as in RMC, which has its status letter after the time.
    CheckPosition(s, 1, r.latitudeValid, r.latitude, r.longitudeValid, r.longitude);
}

TEST(NMEACaptures, EveryGoodSentenceReachesTheParsersInRandomChunks)
{
    // The seed is fixed, but directory_iterator gives no particular order, so the same file may be
    // cut differently on another machine.
    std::mt19937 random(20260417);
    int files = 0;
    int checkedFixes = 0;
    int totalGood = 0;
    int totalBad = 0;
    for (const char* folder : {"receivers", "instruments"}) {
        for (const auto& entry : std::filesystem::directory_iterator(kCaptures / folder)) {
            if (entry.path().extension() != ".log") continue;
            SCOPED_TRACE(entry.path().filename().string());
            ++files;
            Oracle oracle;
            const std::string bytes = ReadCapture(entry.path(), oracle);
            // A new receiver for each file, so an unfinished sentence at the end of one log cannot
            // run into the next.
            CollectingReceiver receiver;
            // Chunks of 1 to 97 bytes split sentences at arbitrary places, inside the address or
            // the checksum too.
            std::uniform_int_distribution<size_t> chunk(1, 97);
            for (size_t at = 0; at < bytes.size();) {
                const size_t n = std::min(chunk(random), bytes.size() - at);
                receiver.Feed(std::string_view(bytes).substr(at, n));
                at += n;
            }
            // Points into receiver.packets, which stays valid because nothing more is fed to this
            // receiver.
            std::vector<const CNMEAPacket*> delivered;
            int flagged = 0;
            for (const CNMEAPacket& p : receiver.packets) {
                if (p.HasChecksumError()) ++flagged;
                else delivered.push_back(&p);
            }
            EXPECT_EQ(flagged, oracle.badChecksums);
            // Must stop the test on a mismatch, since the loop below indexes both lists with the
            // same i.
            ASSERT_EQ(delivered.size(), oracle.good.size());
            for (size_t i = 0; i < delivered.size(); ++i) {
                const CNMEAPacket& p = *delivered[i];
                const ExpectedSentence& s = oracle.good[i];
                ASSERT_EQ(AddressOf(p), s.address) << "sentence " << i;
                ASSERT_EQ(p.Fields.Count(), static_cast<int32_t>(s.fields.size())) << s.address << " " << i;
                for (size_t f = 0; f < s.fields.size(); ++f) ASSERT_EQ(p.Fields.View(static_cast<int32_t>(f)), s.fields[f]);
                if (p.IsProprietary() || p.IsQuery()) continue;
                // Compares the formatter alone, so the sentence is checked whatever its talker.
                if (p.Formatter == NMEAFormatterId("RMC")) {
                    CheckRMC(p, s);
                    ++checkedFixes;
                } else if (p.Formatter == NMEAFormatterId("GGA")) {
                    CheckGGA(p, s);
                    ++checkedFixes;
                }
            }
            totalGood += static_cast<int>(oracle.good.size());
            totalBad += oracle.badChecksums;
        }
    }
    // These counts keep the test from passing on nothing: with no logs read, the oracle and the
    // receiver would agree on zero sentences. Adding or removing a log means changing the 59.
    EXPECT_EQ(files, 59);
    EXPECT_GT(totalGood, 20000);
    EXPECT_GT(totalBad, 0);
    EXPECT_GT(checkedFixes, 2900);
    RecordProperty("good_sentences", totalGood);
    RecordProperty("bad_checksums", totalBad);
}

} // namespace
