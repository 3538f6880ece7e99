// The hive's text form: golden text, lossless round trip of awkward names
// and value shapes, and a list of damaged files that must all be refused
// with their line number.
#include "platform/RegistryHive.h"

#include <cstring>

#include <gtest/gtest.h>

using namespace platform;

namespace {

// A tree of RegistryNode keys is turned into text by FormatRegistryHive and back by
// ParseRegistryHive, and the tests check both directions. Utf16Data and Dword build the raw bytes
// that values hold, because a value is kept as a type number and bytes whatever its type. One test
// fixes the exact text, one sends awkward names and odd sizes through both functions, and one
// feeds damaged text and checks the line number in the problem. The rest cover hand-edited files,
// name matching and very large keys.
std::vector<uint8_t> Utf16Data(std::u16string_view text, bool terminator = true)
{
    std::vector<uint8_t> data;
    // Low byte first on any host: u"A" becomes 41 00.
    for (const char16_t unit : text) {
        data.push_back(static_cast<uint8_t>(unit & 0xFF));
        data.push_back(static_cast<uint8_t>(unit >> 8));
    }
    // The terminator is a part of the data, two zero bytes. Leaving it out builds a string that
    // the quoted sz form has to tell apart from a terminated one.
    if (terminator) data.insert(data.end(), {0, 0});
    return data;
}

// Copies the value in the host's own byte order, so on a little-endian machine Dword(10) is 0A 00
// 00 00.
std::vector<uint8_t> Dword(uint32_t value)
{
    std::vector<uint8_t> data(4);
    std::memcpy(data.data(), &value, 4);
    return data;
}

} // namespace

TEST(RegistryHive, GoldenText)
{
    RegistryNode root;
    // AddSubkey returns the new key by reference, so one chain builds the whole path from the top.
    RegistryNode& key = root.AddSubkey(u"Software").AddSubkey(u"Quorvane").AddSubkey(u"Vaerlo");
    RegistryNode& mobile = key.AddSubkey(u"4R Mobile");
    mobile.SetValue(u"RootDir", kRegSz, Utf16Data(u"\\Program Files\\Vaerlo 4R Mobile"));
    mobile.SetValue(u"Version", kRegDword, Dword(0x04000700));
    mobile.AddSubkey(u"GPS").SetValue(u"Pos", kRegBinary, {0, 0, 0, 0, 0, 0, 0xF0, 0x3F});
    // Every key gets its own section, parents before children, even those with no values; the root
    // is the empty []. A backslash separates keys in a section line but is doubled inside a quoted
    // string. Bytes are written in lower-case hex.
    EXPECT_EQ(FormatRegistryHive(root, "HKEY_LOCAL_MACHINE"),
              "; Vaerlo 4R Mobile registry hive: HKEY_LOCAL_MACHINE\n"
              "; Saved by the programs of this device; edit only while none of them runs.\n"
              "VaerloRegistryHive 1\n"
              "\n[]\n"
              "\n[Software]\n"
              "\n[Software\\Quorvane]\n"
              "\n[Software\\Quorvane\\Vaerlo]\n"
              "\n[Software\\Quorvane\\Vaerlo\\4R Mobile]\n"
              "\"RootDir\"=sz:\"\\\\Program Files\\\\Vaerlo 4R Mobile\"\n"
              "\"Version\"=dword:04000700\n"
              "\n[Software\\Quorvane\\Vaerlo\\4R Mobile\\GPS]\n"
              "\"Pos\"=binary:00 00 00 00 00 00 f0 3f\n");
}

TEST(RegistryHive, EveryNameAndValueShapeSurvivesTheTextForm)
{
    RegistryNode root;
    // An empty value name is legal and must stay distinct from a missing value.
    root.SetValue(u"", kRegSz, Utf16Data(u"default of the root"));
    // The first name holds characters with a meaning in section lines (percent, brackets), a
    // control character and a surrogate pair. Its child is a lone surrogate, which has no valid
    // UTF-8 form and so needs an escape.
    RegistryNode& odd = root.AddSubkey(u"100% [odd]\x01 \u00e9\U0001F600").AddSubkey(std::u16string(1, char16_t(0xD800)));
    struct Row {
        const char* name;
        std::u16string valueName;
        uint32_t type;
        std::vector<uint8_t> data;
    };
    // Several rows have data that does not fit their type, such as a dword of 3 bytes or a string
    // of 3 bytes, which is one and a half units. Such data must come back byte for byte, not
    // padded or cut. Strings with inner zeros are given an explicit length, since a plain literal
    // would end at the first zero.
    const Row rows[] = {
        {"quote_and_backslash_in_name", u"say \"hi\" \\ bye", kRegDword, Dword(7)},
        {"control_in_name", u"tab\there\nnl", kRegBinary, {1}},
        {"lone_surrogate_in_name", std::u16string(1, char16_t(0xDC00)), kRegBinary, {}},
        {"dword_of_3_bytes", u"short dword", kRegDword, {1, 2, 3}},
        {"string_without_terminator", u"raw sz", kRegSz, Utf16Data(u"abc", false)},
        {"string_odd_size", u"odd sz", kRegSz, {0x41, 0, 0}},
        {"string_inner_zero", u"inner", kRegExpandSz, Utf16Data(std::u16string(u"a\0b", 3))},
        {"string_latin1_and_pair", u"text", kRegSz, Utf16Data(u"\u00c4rger \u20ac \U0001F600")},
        {"multi_sz", u"multi", 7, Utf16Data(std::u16string(u"a\0b\0", 4))},
        {"type_max", u"big type", 0xFFFFFFFFu, {0xFF}},
        {"empty_binary", u"nothing", kRegBinary, {}},
        {"none_type", u"none", kRegNone, {}},
    };
    for (const Row& row : rows) odd.SetValue(row.valueName, row.type, row.data);
    const std::string text = FormatRegistryHive(root, "test");
    RegistryNode back;
    std::string problem;
    ASSERT_TRUE(ParseRegistryHive(text, back, problem)) << problem << "\n" << text;
    // Formatting the parsed tree again must give the same text, which also catches a change that
    // the checks by row would not look at.
    EXPECT_EQ(FormatRegistryHive(back, "test"), text);
    ASSERT_EQ(back.Subkeys().size(), 1u);
    EXPECT_EQ(back.Subkeys()[0]->Name(), root.Subkeys()[0]->Name());
    const RegistryNode& oddBack = *back.Subkeys()[0]->Subkeys()[0];
    EXPECT_EQ(oddBack.Name(), std::u16string(1, char16_t(0xD800)));
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const RegistryValue* value = oddBack.FindValue(row.valueName);
        ASSERT_NE(value, nullptr);
        // The lookup ignores case, so the stored spelling is checked separately.
        EXPECT_EQ(value->name, row.valueName);
        EXPECT_EQ(value->type, row.type);
        EXPECT_EQ(value->data, row.data);
    }
    ASSERT_EQ(oddBack.Values().size(), std::size(rows)) << "order and count kept";
    // Index 3 is the fourth row, so values keep the order in which they were set and are not
    // sorted.
    EXPECT_EQ(oddBack.Values()[3].name, u"short dword");
}

TEST(RegistryHive, DamagedFilesAreRefusedWithTheirLine)
{
    struct Row {
        const char* name;
        std::string text;
        const char* line;
    };
    const std::string head = "VaerloRegistryHive 1\n[]\n";
    // Some rows lie at a limit. 4294967296 is 2^32, one more than a 32-bit type number holds,
    // while the round trip above accepts 0xFFFFFFFF. The deep path has 513 parts, the long name
    // 256 characters, and the big value 1 + 1048576 bytes, one more than a mebibyte. The two
    // escaped backslashes are refused because a key name holding one could not be told from a
    // path.
    const Row rows[] = {
        {"empty_file", "", "line 0"},
        {"no_magic", "[Software]\n", "line 1"},
        {"wrong_version", "VaerloRegistryHive 2\n", "line 1"},
        {"unclosed_key", head + "[Software\n", "line 3"},
        {"empty_key_name", head + "[Software\\\\x]\n", "line 3"},
        {"value_before_key", "VaerloRegistryHive 1\n\"a\"=dword:00000001\n", "line 2"},
        {"short_dword", head + "\"a\"=dword:0001\n", "line 3"},
        {"dword_trailing", head + "\"a\"=dword:00000001x\n", "line 3"},
        {"bad_hex_byte", head + "\"a\"=binary:0g\n", "line 3"},
        {"bytes_two_spaces", head + "\"a\"=binary:01  02\n", "line 3"},
        {"unknown_form", head + "\"a\"=qword:1\n", "line 3"},
        {"bad_escape", head + "\"a\\q\"=binary:\n", "line 3"},
        {"unclosed_name", head + "\"a=binary:\n", "line 3"},
        {"no_equals", head + "\"a\" binary:\n", "line 3"},
        {"duplicate_value", head + "\"a\"=binary:\n\"A\"=binary:01\n", "line 4"},
        {"malformed_utf8", head + "\"\xC3\"=binary:\n", "line 3"},
        {"overlong_utf8", head + "\"\xC0\xAF\"=binary:\n", "line 3"},
        {"string_trailing", head + "\"a\"=sz:\"x\"y\n", "line 3"},
        {"bad_type_number", head + "\"a\"=hex(x):00\n", "line 3"},
        {"huge_type_number", head + "\"a\"=hex(4294967296):00\n", "line 3"},
        {"bad_percent", head + "[a%zz]\n", "line 3"},
        {"high_percent", head + "[a%c3%a9]\n", "line 3"},
        {"raw_bracket_in_path", head + "[a[b]\n", "line 3"},
        {"escaped_backslash_in_key_name", head + "[a%5cb]\n", "line 3"},
        {"escaped_unit_backslash_in_key_name", head + "[a%u005Cb]\n", "line 3"},
        {"garbage_line", head + "hello\n", "line 3"},
        {"too_deep", head + "[" + [] { std::string p = "k"; for (int i = 0; i < 512; ++i) p += "\\k"; return p; }() + "]\n",
         "line 3"},
        {"key_name_too_long", head + "[" + std::string(256, 'k') + "]\n", "line 3"},
        {"value_too_big", head + "\"a\"=binary:00" + [] { std::string b; for (int i = 0; i < 1024 * 1024; ++i) b += " 00"; return b; }() + "\n",
         "line 3"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        RegistryNode root;
        std::string problem;
        EXPECT_FALSE(ParseRegistryHive(row.text, root, problem));
        EXPECT_EQ(problem.rfind(std::string(row.line) + ":", 0), 0u) << problem;
    }
}

TEST(RegistryHive, CarriageReturnsAndCommentsAreAccepted)
{
    RegistryNode root;
    std::string problem;
    // A comment may stand before the header line, and the section [A] may come without a [] before
    // it.
    ASSERT_TRUE(ParseRegistryHive("; edited by hand\r\nVaerloRegistryHive 1\r\n[A]\r\n; note\r\n\"x\"=dword:0000000a\r\n",
                                  root, problem))
        << problem;
    ASSERT_NE(root.FindSubkey(u"a"), nullptr);
    // The digits are hexadecimal, so 0000000a is 10. The value was written as x and is looked up
    // as X.
    EXPECT_EQ(root.FindSubkey(u"a")->FindValue(u"X")->data, Dword(10));
}

TEST(RegistryHive, NamesMatchWithoutRegardToCase)
{
    struct Row {
        const char* name;
        std::u16string a, b;
        bool equal;
    };
    // Letters pair up by case only if they are in code page 1252; the Greek pair is outside it and
    // so has to match exactly. The last row shows that a trailing space counts.
    const Row rows[] = {
        {"ascii", u"SOFTWARE\\Quorvane", u"software\\quorvane", true},
        {"latin1", u"\u00c4RGER", u"\u00e4rger", true},
        {"cp1252_high", u"\u0160", u"\u0161", true},         // Š and š are bytes 0x8A / 0x9A
        {"outside_cp1252_exact_only", u"\u0391", u"\u03b1", false},   // Greek Alpha
        {"length_differs", u"GPS", u"GPS ", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(RegistryNamesEqual(row.a, row.b), row.equal);
    }
}

// Many values and subkeys in one key: every line must not search the key's
// whole list again (that took seconds for 10,000 values), and the case-blind
// duplicate rule must still hold at the far end of a long list.
TEST(RegistryHive, AKeyWithManyValuesAndSubkeysLoadsWhole)
{
    constexpr int kCount = 20000;
    std::string text = "VaerloRegistryHive 1\n[]\n";
    for (int i = 0; i < kCount; ++i) text += "\"Value " + std::to_string(i) + "\"=dword:00000001\n";
    for (int i = 0; i < kCount; ++i) text += "[Key " + std::to_string(i) + "]\n";
    // This section names an existing key in another case. It must lead to the old key and hang
    // Child below it, not add key number 20001.
    text += "[KEY 7\\Child]\n\"x\"=binary:\n";
    RegistryNode root;
    std::string problem;
    ASSERT_TRUE(ParseRegistryHive(text, root, problem)) << problem;
    ASSERT_EQ(root.Values().size(), std::size_t{kCount});
    ASSERT_EQ(root.Subkeys().size(), std::size_t{kCount}) << "KEY 7 is Key 7";
    EXPECT_EQ(root.Values().back().name, u"Value 19999") << "file order kept";
    // The later KEY 7 does not rename the key.
    EXPECT_EQ(root.Subkeys()[7]->Name(), u"Key 7") << "the case of the first mention kept";
    ASSERT_EQ(root.Subkeys()[7]->Subkeys().size(), 1u);
    EXPECT_NE(root.Subkeys()[7]->Subkeys()[0]->FindValue(u"X"), nullptr);

    // Opens the root's section a second time and repeats a value from near the end of its list in
    // another case. The values of the first section must still be known for this to be caught.
    const std::string duplicate = text + "[]\n\"VALUE 19998\"=binary:\n";
    EXPECT_FALSE(ParseRegistryHive(duplicate, root, problem));
    EXPECT_EQ(problem, "line " + std::to_string(2 * kCount + 6) + ": value listed twice in its key");
}
