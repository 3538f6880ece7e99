/*
 * Implements a byte string that owns its heap block and keeps the length beside it. Edits build a
 * complete new block and then swap it in, usually through Replace, so a failed allocation leaves
 * the string as it was. The variants that return a new string copy this one and run the in-place
 * method on the copy. WideText maintains a second, separate block that the edits do not touch.
 */
#include "QvLibC/Base/QvStr.h"

#include "QvLibC/Base/QvHeap.h"
#include "platform/CodePage.h"

#include <cstring>
#include <limits>
#include <new>

namespace {

constexpr char kWideReplacement = '?';

int32_t CheckedLength(std::size_t length)
{
    // A block of length + 1 bytes must fit the heap's signed 32-bit size.
    if (length >= static_cast<std::size_t>(std::numeric_limits<int32_t>::max()))
        throw std::bad_alloc();
    return static_cast<int32_t>(length);
}

// Adds in std::size_t, where two non-negative 32-bit lengths cannot overflow, and lets
// CheckedLength throw if the sum is too long for a block.
int32_t SumLength(int32_t a, int32_t b)
{
    return CheckedLength(static_cast<std::size_t>(a) + static_cast<std::size_t>(b));
}

// A block of `length` + 1 bytes; a length whose block would not fit the
// heap's size (a count from received data) throws before anything is read.
char* NewBlock(int32_t length)
{
    // A negative length becomes a huge value in the cast and so throws here as well.
    return static_cast<char*>(AllocOrThrow(CheckedLength(static_cast<std::size_t>(length)) + 1));
}

// A block holding `length` bytes of `data` and the terminator.
char* NewText(const char* data, int32_t length)
{
    auto* text = NewBlock(length);
    // The default constructor passes a null pointer with length 0, which must not reach memcpy.
    if (length > 0) std::memcpy(text, data, static_cast<std::size_t>(length));
    text[length] = '\0';
    return text;
}

std::size_t WideLength(const char16_t* text)
{
    std::size_t n = 0;
    while (text[n] != u'\0') ++n;
    return n;
}

char* NewTextFromWide(const char16_t* wide, int32_t& length)
{
    length = CheckedLength(WideLength(wide));
    auto* text = NewBlock(length);
    // One byte results from each UTF-16 unit, so a character stored as a surrogate pair takes two
    // bytes.
    for (int32_t i = 0; i < length; ++i) {
        unsigned char byte = 0;
        text[i] = platform::Utf16ToCp1252(wide[i], byte) ? static_cast<char>(byte) : kWideReplacement;
    }
    text[length] = '\0';
    return text;
}

int32_t TextLength(const char* text)
{
    return CheckedLength(std::strlen(text));
}

} // namespace

// ---------------------------------------------------------------- construction

CStr::CStr() : m_text(NewText(nullptr, 0)) {}

// m_length is declared before m_text and is therefore initialised first; the allocation depends on
// that order.
CStr::CStr(const char* text) : m_length(TextLength(text)), m_text(NewText(text, m_length)) {}

CStr::CStr(const char* data, int32_t count)
    : m_length(count < 0 ? 0 : count), m_text(NewText(data, m_length))
{
}

CStr::CStr(std::string_view text)
    : m_length(CheckedLength(text.size())), m_text(NewText(text.data(), m_length))
{
}

CStr::CStr(const CStr& other) : m_length(other.m_length), m_text(NewText(other.m_text, other.m_length)) {}

CStr::~CStr()
{
    MemFree(m_text);
    MemFree(m_wide);
}

CStr CStr::FromWide(const char16_t* text)
{
    CStr result;
    result.AssignWide(text);
    return result;
}

// ---------------------------------------------------------------- assignment

void CStr::Replace(const char* head, int32_t headLength, const char* tail, int32_t tailLength)
{
    const int32_t length = SumLength(headLength, tailLength);
    auto* text = NewBlock(length);
    if (headLength > 0) std::memcpy(text, head, static_cast<std::size_t>(headLength));
    if (tailLength > 0) std::memcpy(text + headLength, tail, static_cast<std::size_t>(tailLength));
    text[length] = '\0';
    // The old block goes last because head and tail may point into it, as they do in DeleteChar
    // and ReplaceWithPart.
    MemFree(m_text);
    m_text = text;
    m_length = length;
}

// Does no range check: callers must already have limited start and count to the text.
void CStr::ReplaceWithPart(int32_t start, int32_t count)
{
    Replace(m_text + start, count, nullptr, 0);
}

void CStr::Assign(const CStr& other)
{
    // Strings never share a block, so equal pointers mean that a string is being assigned to
    // itself.
    if (other.m_text == m_text) return;
    Replace(other.m_text, other.m_length, nullptr, 0);
}

void CStr::AssignText(const char* text)
{
    // Assigning a string's own Text() keeps it whole; measuring it with strlen would cut it at the
    // first embedded 0. A pointer further into the own text is also fine, since Replace copies
    // before it frees.
    if (text == m_text) return;
    Replace(text, TextLength(text), nullptr, 0);
}

void CStr::AssignWide(const char16_t* text)
{
    int32_t length = 0;
    char* converted = NewTextFromWide(text, length);
    MemFree(m_text);
    m_text = converted;
    m_length = length;
}

void CStr::AssignChar(char c)
{
    Replace(&c, 1, nullptr, 0);
}

void CStr::AssignBuffer(const void* data, int32_t count)
{
    Replace(static_cast<const char*>(data), count < 0 ? 0 : count, nullptr, 0);
}

void CStr::SetLength(int32_t count, Keep keep)
{
    if (count < 0) count = 0;
    // An equal length keeps the block and its bytes, even with Keep::No.
    if (count == m_length) return;
    auto* text = NewBlock(count);
    if (keep == Keep::Yes) {
        // Growing from 5 to 8 keeps bytes 0 to 4 and leaves 5 to 7 for the caller to fill; the
        // terminator goes to index 8.
        const int32_t kept = count < m_length ? count : m_length;
        std::memcpy(text, m_text, static_cast<std::size_t>(kept));
    }
    text[count] = '\0';
    MemFree(m_text);
    m_text = text;
    m_length = count;
}

void CStr::Clear()
{
    if (m_length == 0) return;
    // Leaves a block holding just the terminator, so Text() still points to a valid empty text.
    Replace(nullptr, 0, nullptr, 0);
}

// ---------------------------------------------------------------- appending

void CStr::Append(const CStr& other)
{
    // Both lengths are read before the old block goes, so self-append works.
    Replace(m_text, m_length, other.m_text, other.m_length);
}

void CStr::AppendText(const char* text)
{
    Replace(m_text, m_length, text, TextLength(text));
}

void CStr::AppendChar(char c)
{
    Replace(m_text, m_length, &c, 1);
}

CStr CStr::Concat(const CStr& other) const
{
    CStr result(*this);
    result.Append(other);
    return result;
}

CStr CStr::ConcatText(const char* text) const
{
    CStr result(*this);
    result.AppendText(text);
    return result;
}

CStr CStr::ConcatChar(char c) const
{
    CStr result(*this);
    result.AppendChar(c);
    return result;
}

CStr ConcatTextAndString(const char* text, const CStr& string)
{
    CStr result(text);
    result.Append(string);
    return result;
}

CStr ConcatCharAndString(char c, const CStr& string)
{
    CStr result(&c, 1);
    result.Append(string);
    return result;
}

// ---------------------------------------------------------------- parts

void CStr::SetLeft(int32_t n)
{
    if (n < 1) { Clear(); return; }
    if (n >= m_length) return;
    ReplaceWithPart(0, n);
}

void CStr::SetRight(int32_t n)
{
    if (n < 1) { Clear(); return; }
    if (n >= m_length) return;
    // The last 3 bytes of "GPRMC" start at 5 - 3 = 2, giving "RMC".
    ReplaceWithPart(m_length - n, n);
}

void CStr::SetMid(int32_t start, int32_t count)
{
    // Without this exit the limit below would set start to -1 for an empty text.
    if (m_length == 0) return;
    if (start < 1) start = 0;
    // A start past the end selects the last byte: on "abcde", start 9 and count 2 become start 4
    // and count 1, giving "e".
    if (start > m_length - 1) start = m_length - 1;
    if (count < 0) count = 0;
    if (start == 0 && count >= m_length) return;
    // Comparing with the remaining length avoids start + count, which could overflow for a very
    // large count.
    if (count > m_length - start) count = m_length - start;
    ReplaceWithPart(start, count);
}

void CStr::Trim()
{
    int32_t first = 0;
    while (first < m_length && m_text[first] == ' ') ++first;
    // In a text of spaces only, first has already reached the end, so the loop below stops at once
    // and an empty part remains.
    int32_t end = m_length;
    while (end > first && m_text[end - 1] == ' ') --end;
    if (first == 0 && end == m_length) return;
    ReplaceWithPart(first, end - first);
}

CStr CStr::Left(int32_t n) const
{
    CStr result(*this);
    result.SetLeft(n);
    return result;
}

CStr CStr::Right(int32_t n) const
{
    CStr result(*this);
    result.SetRight(n);
    return result;
}

CStr CStr::Mid(int32_t start, int32_t count) const
{
    CStr result(*this);
    result.SetMid(start, count);
    return result;
}

CStr CStr::Trimmed() const
{
    CStr result(*this);
    result.Trim();
    return result;
}

void CStr::DeleteChar(int32_t index)
{
    if (index < 0 || index >= m_length) return;
    // Joins the bytes before and after the index: for "abc" and index 1, head is "a" and tail is
    // "c". For the last byte the tail is empty.
    Replace(m_text, index, m_text + index + 1, m_length - index - 1);
}

CStr CStr::UpperCased() const
{
    CStr result(*this);
    for (int32_t i = 0; i < result.m_length; ++i) {
        const char c = result.m_text[i];
        // Changing the buffer in place is allowed because result owns its own copy. Bytes outside
        // a to z, accented letters included, stay as they are.
        if (c >= 'a' && c <= 'z') result.m_text[i] = static_cast<char>(c - ('a' - 'A'));
    }
    return result;
}

// ---------------------------------------------------------------- search

int32_t CStr::Pos(const CStr& other) const
{
    const std::size_t found = View().find(other.View());
    return found == std::string_view::npos ? -1 : static_cast<int32_t>(found);
}

int32_t CStr::PosChar(char c) const
{
    // Searches the stored length only, so looking for 0 finds an embedded 0 byte but not the
    // terminator.
    const std::size_t found = View().find(c);
    return found == std::string_view::npos ? -1 : static_cast<int32_t>(found);
}

bool CStr::Equals(const CStr& other) const
{
    // Compares length and all bytes, so texts that differ only after an embedded 0 are unequal.
    return View() == other.View();
}

// ---------------------------------------------------------------- system interface

const char16_t* CStr::WideText() const
{
    // The new copy is made before the old one goes, so two calls in a row
    // never hand out the same block.
    const std::size_t units = static_cast<std::size_t>(m_length) + 1;
    // The limit applies to bytes, two per unit including the terminator, so a text of about 2^30
    // characters or more throws although its 8-bit form is allowed.
    auto* wide = static_cast<char16_t*>(AllocOrThrow(CheckedLength(units * sizeof(char16_t))));
    for (int32_t i = 0; i < m_length; ++i)
        wide[i] = platform::Cp1252ToUtf16(static_cast<unsigned char>(m_text[i]));
    wide[m_length] = u'\0';
    MemFree(m_wide);
    m_wide = wide;
    return m_wide;
}

void* CStr::operator new(std::size_t size)
{
    return AllocOrThrow(static_cast<int32_t>(size));
}

void CStr::operator delete(void* block) noexcept
{
    MemFree(block);
}

void FreeStringObject(CStr* string)
{
    delete string;
}

int32_t CompareTextIgnoreCase(const char* a, const char* b)
{
    auto fold = [](char c) -> int32_t {
        // Going through unsigned char places bytes from 0x80 up after ASCII, whether or not char
        // is signed.
        const auto byte = static_cast<unsigned char>(c);
        return (byte >= 'A' && byte <= 'Z') ? byte + ('a' - 'A') : byte;
    };
    for (;; ++a, ++b) {
        const int32_t difference = fold(*a) - fold(*b);
        // A zero difference at the end of a means that b ends there too, so neither text is read
        // past its terminator. "ab" against "ABC" gives 0 - 99, which is negative.
        if (difference != 0 || *a == '\0') return difference;
    }
}
