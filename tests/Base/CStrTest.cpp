// CStr: the edge cases of every text operation, the exact-size and
// keep-the-block rules, self-append, and the UTF-16 boundary.
#include "QvLibC/Base/QvStr.h"
#include "tests/support/ScopedHeapRefusal.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>

namespace {

// Checks CStr partly by table and partly by hand. In the table each operation takes a constant
// string and returns a new one; Apply brings the in-place edits into that shape by working on a
// copy. The remaining tests follow the pointer returned by Text() to see when the block is kept,
// pass a string parts of itself, convert to UTF-16 and back, and refuse allocations. Throughout,
// the length is counted and not derived from a zero byte, yet a terminator follows the last
// character.
struct EditRow {
    const char* name;
    std::string input;
    std::function<CStr(const CStr&)> operation;
    std::string expected;
};

CStr Apply(const CStr& s, void (CStr::*edit)(int32_t), int32_t n)
{
    CStr copy(s);
    (copy.*edit)(n);
    return copy;
}

TEST(CStr, EditsAndParts)
{
    // Out-of-range arguments are clamped, not refused. Mid(5, 2) on "abc" moves the start to the
    // last index, 2, where one character is left: "c". Mid(-3, 2) moves the start to 0 and keeps
    // the count of 2, giving "ab". DeleteChar differs: an index outside the text changes nothing.
    // Trimmed removes spaces only, so a tab stays.
    const EditRow rows[] = {
        {"left_0", "abc", [](const CStr& s) { return s.Left(0); }, ""},
        {"left_negative", "abc", [](const CStr& s) { return s.Left(-2); }, ""},
        {"left_past_end", "abc", [](const CStr& s) { return s.Left(5); }, "abc"},
        {"left_1", "abc", [](const CStr& s) { return s.Left(1); }, "a"},
        {"right_2", "abc", [](const CStr& s) { return s.Right(2); }, "bc"},
        {"right_0", "abc", [](const CStr& s) { return s.Right(0); }, ""},
        {"right_past_end", "abc", [](const CStr& s) { return s.Right(9); }, "abc"},
        {"mid_start_past_end_clamps_to_last", "abc", [](const CStr& s) { return s.Mid(5, 2); }, "c"},
        {"mid_negative_start", "abc", [](const CStr& s) { return s.Mid(-3, 2); }, "ab"},
        {"mid_count_cut_at_end", "abc", [](const CStr& s) { return s.Mid(1, 100); }, "bc"},
        {"mid_whole", "abc", [](const CStr& s) { return s.Mid(0, 3); }, "abc"},
        {"mid_negative_count", "abc", [](const CStr& s) { return s.Mid(1, -1); }, ""},
        {"mid_of_empty", "", [](const CStr& s) { return s.Mid(0, 3); }, ""},
        {"delete_char_past_end", "abc", [](const CStr& s) { return Apply(s, &CStr::DeleteChar, 3); }, "abc"},
        {"delete_char_first", "abc", [](const CStr& s) { return Apply(s, &CStr::DeleteChar, 0); }, "bc"},
        {"delete_char_last", "abc", [](const CStr& s) { return Apply(s, &CStr::DeleteChar, 2); }, "ab"},
        {"delete_char_negative", "abc", [](const CStr& s) { return Apply(s, &CStr::DeleteChar, -1); }, "abc"},
        {"trimmed_spaces", "  a b  ", [](const CStr& s) { return s.Trimmed(); }, "a b"},
        {"trimmed_keeps_tab", "\ta ", [](const CStr& s) { return s.Trimmed(); }, "\ta"},
        {"trimmed_all_spaces", "   ", [](const CStr& s) { return s.Trimmed(); }, ""},
        {"upper_ascii_only", "4e*ab\xE9", [](const CStr& s) { return s.UpperCased(); }, "4E*AB\xE9"},
        {"concat", "ab", [](const CStr& s) { return s + CStr("cd"); }, "abcd"},
        {"concat_text_left", "cd", [](const CStr& s) { return "ab" + s; }, "abcd"},
        {"concat_char_left", "bc", [](const CStr& s) { return 'a' + s; }, "abc"},
        {"concat_char_right", "ab", [](const CStr& s) { return s + 'c'; }, "abc"},
    };
    for (const EditRow& row : rows) {
        SCOPED_TRACE(row.name);
        const CStr input(row.input);
        const CStr result = row.operation(input);
        EXPECT_EQ(std::string(result.View()), row.expected);
        EXPECT_EQ(result.Text()[result.Length()], '\0');
        EXPECT_EQ(std::string(input.View()), row.input) << "the operand must stay unchanged";
    }
}

TEST(CStr, SearchAndCompare)
{
    const CStr abcabc("abcabc");
    // Positions count from 0, and -1 means not found.
    EXPECT_EQ(abcabc.Pos("ca"), 2);
    EXPECT_EQ(abcabc.Pos("abcd"), -1);
    EXPECT_EQ(CStr("ab").Pos("abc"), -1);
    EXPECT_EQ(abcabc.PosChar('c'), 2);
    EXPECT_EQ(abcabc.PosChar('z'), -1);
    EXPECT_EQ(CStr().PosChar('a'), -1);
    EXPECT_TRUE(CStr().Equals(CStr("")));
    EXPECT_FALSE(CStr("a").Equals(CStr("A")));
    EXPECT_FALSE(CStr("ab").Equals(CStr("abc")));
    // Embedded zero bytes count: received data is compared by length.
    EXPECT_FALSE(CStr("a\0b", 3).Equals(CStr("a\0c", 3)));
    EXPECT_EQ(CompareTextIgnoreCase("COM1:", "com1:"), 0);
    EXPECT_LT(CompareTextIgnoreCase("abc", "ABD"), 0);
    EXPECT_NE(CompareTextIgnoreCase("\xE9", "\xC9"), 0);    // é, É: the C locale folds ASCII only
}

TEST(CStr, EmptyStringAndUnchangedOperationsKeepTheirBlock)
{
    CStr empty;
    EXPECT_EQ(empty.Length(), 0);
    EXPECT_STREQ(empty.Text(), "");
    const char* block = empty.Text();
    empty.Clear();
    EXPECT_EQ(empty.Text(), block);

    CStr s("abc");
    // None of the following calls changes the text, so none may reallocate. SetRight(7) asks for
    // more than the three characters present and therefore keeps them all. The last two assign the
    // string to itself, where releasing the block first would destroy the source.
    block = s.Text();
    s.SetLeft(3);
    s.SetRight(7);
    s.SetMid(0, 3);
    s.Trim();
    s.SetLength(3, CStr::Keep::Yes);
    s.Assign(s);
    s.AssignText(s.Text());
    EXPECT_EQ(s.Text(), block);
    EXPECT_EQ(s, "abc");
}

TEST(CStr, AssignmentForms)
{
    CStr s("xyz");
    // A zero character is content like any other: the result has length 1 and is not empty.
    s.AssignChar('\0');
    EXPECT_EQ(s.Length(), 1);
    EXPECT_EQ(s[0], '\0');

    s.AssignBuffer("ab\0cd", 5);
    EXPECT_EQ(s.Length(), 5);
    EXPECT_EQ(s.View(), std::string_view("ab\0cd", 5));

    s.SetLength(2, CStr::Keep::Yes);
    EXPECT_EQ(s, "ab");
    // Growing keeps the old two characters and places the terminator at index 4. The contents of
    // the two new positions are not checked, so callers should fill them.
    s.SetLength(4, CStr::Keep::Yes);
    EXPECT_EQ(s.Length(), 4);
    EXPECT_EQ(s.View().substr(0, 2), "ab");
    EXPECT_EQ(s.Text()[4], '\0');

    // The source lies in the block being replaced, so it must be copied before that block is
    // released or overwritten. Only the 'b' is compared, because what follows it comes from the
    // unfilled positions above.
    s.AssignText(s.Text() + 1);                 // a text inside the string's own block
    EXPECT_EQ(s.View().substr(0, 1), "b");
}

TEST(CStr, SelfAppendDoubles)
{
    CStr s("ab");
    // Source and destination are the same object, so the length to append must be fixed before the
    // string grows. The text doubles each time: 2, 4, 8, then 16 characters.
    s.Append(s);
    EXPECT_EQ(s, "abab");
    s += s;
    EXPECT_EQ(s, "abababab");
    s.AppendText(s.Text());
    EXPECT_EQ(s.Length(), 16);
}

TEST(CStr, WideCopyEveryByteRoundTrips)
{
    std::string all;
    // Starts at 1 because FromWide stops at a zero unit. Byte b therefore sits at index b - 1, and
    // the terminator at index 255.
    for (int b = 1; b < 256; ++b) all += static_cast<char>(b);
    const CStr text(all);
    const char16_t* wide = text.WideText();
    EXPECT_EQ(wide[0], u'\x01');
    EXPECT_EQ(wide[0x80 - 1], u'\u20AC');       // euro sign
    EXPECT_EQ(wide[0xB0 - 1], u'\u00B0');       // degree sign
    EXPECT_EQ(wide[all.size()], u'\0');
    // The round trip includes 0x81, 0x8D, 0x8F, 0x90 and 0x9D, to which Windows-1252 assigns no
    // character; they must not turn into "?".
    EXPECT_EQ(CStr::FromWide(wide), text);
}

TEST(CStr, WideTextMakesANewCopyEachCall)
{
    CStr s("COM1:");
    const char16_t* first = s.WideText();
    const char16_t* second = s.WideText();
    // The first copy is still held when the second is made, so the addresses must differ.
    EXPECT_NE(first, second);
    EXPECT_EQ(std::u16string(second), u"COM1:");
    s.AssignText("changed");                    // the wide copy goes stale, not updated
    EXPECT_EQ(std::u16string(second), u"COM1:");
}

TEST(CStr, UnmappableWideCharactersBecomeQuestionMarks)
{
    const CStr s = CStr::FromWide(u"a\u65E5b");
    EXPECT_EQ(s, "a?b");
    EXPECT_EQ(s.Length(), 3);
}

TEST(CStr, FailedChangeKeepsTheOldText)
{
    CStr s("position");
    {
        // Refuses the larger block that the append needs. The old block may be given up only once
        // the new one is there.
        ScopedHeapRefusal refusal(1);
        EXPECT_THROW(s.AppendText(" fix"), std::bad_alloc);
    }
    EXPECT_EQ(s, "position");
}

// A length read from outside (a received count) that no heap block can hold:
// refused before a byte is read or the block size overflows.
TEST(CStr, LengthBeyondTheHeapIsRefused)
{
    // At 2147483647 the extra byte for the terminator no longer fits an int32_t, so the size must
    // be checked before anything is added to it.
    constexpr int32_t kMaximum = std::numeric_limits<int32_t>::max();
    EXPECT_THROW(CStr("x", kMaximum), std::bad_alloc);
    CStr s("fix");
    EXPECT_THROW(s.SetLength(kMaximum, CStr::Keep::Yes), std::bad_alloc);
    // The refused SetLength leaves both text and length as they were.
    EXPECT_EQ(s, "fix");
}

} // namespace
