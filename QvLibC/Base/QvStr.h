// QvStr.h: the string of every interface of the program.
//
// A CStr holds 8-bit text in the device's code page (Windows-1252) on the
// private heap: `Length()` bytes followed by a terminating 0, in a block of
// exactly Length() + 1 bytes. Every change that alters the text allocates a new
// block of exactly the new size, copies and frees the old one; operations that
// find nothing to change keep the block. A change interrupted by an allocation
// failure leaves the old text in place.
//
// The text may contain 0 bytes (received serial data, AssignChar(0)): the
// stored length, not the terminator, says where it ends.
//
// `WideText()` makes a UTF-16 copy for the platform's calls that take UTF-16.
// It is not kept in step with the text: each call converts anew.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

class CStr {
public:
    enum class Keep { No, Yes };

    // Construction (the empty string still owns a 1-byte block).
    CStr();
    CStr(const char* text);                          // NOLINT: literals convert implicitly
    CStr(const char* data, int32_t count);           // count bytes of data, which may hold zeros
    explicit CStr(std::string_view text);
    CStr(const CStr& other);                         // copies the text, not the wide copy
    ~CStr();

    // Length = number of UTF-16 units; each is converted to one byte of the
    // code page, '?' where the code page lacks the character.
    static CStr FromWide(const char16_t* text);

    // Assignment. None of these touches the wide copy.
    CStr& operator=(const CStr& other) { Assign(other); return *this; }
    CStr& operator=(const char* text) { AssignText(text); return *this; }
    void Assign(const CStr& other);
    void AssignText(const char* text);
    void AssignWide(const char16_t* text);
    void AssignChar(char c);
    // `data` must not lie inside this string's own text.
    void AssignBuffer(const void* data, int32_t count);
    // New length `count`; with Keep::Yes the first min(Length, count) bytes
    // stay. Other bytes are undefined until the caller fills them (Buffer()).
    void SetLength(int32_t count, Keep keep);
    void Clear();

    // Appending in place; appending a string to itself is allowed.
    void Append(const CStr& other);
    void AppendText(const char* text);
    void AppendChar(char c);
    CStr& operator+=(const CStr& other) { Append(other); return *this; }
    CStr& operator+=(const char* text) { AppendText(text); return *this; }
    CStr& operator+=(char c) { AppendChar(c); return *this; }

    // Concatenation into a new string; the operands stay unchanged.
    CStr Concat(const CStr& other) const;
    CStr ConcatText(const char* text) const;
    CStr ConcatChar(char c) const;

    // Parts of the text. Set... and Trim change this string; Left, Right, Mid
    // and Trimmed return the same result as a new string.
    void SetLeft(int32_t n);
    void SetRight(int32_t n);
    // start below 0 counts as 0, above Length - 1 as Length - 1; a negative
    // count as 0; the kept part is cut at the end of the text.
    void SetMid(int32_t start, int32_t count);
    void Trim();                                     // spaces (0x20) only
    CStr Left(int32_t n) const;
    CStr Right(int32_t n) const;
    CStr Mid(int32_t start, int32_t count) const;
    CStr Trimmed() const;
    void DeleteChar(int32_t index);                  // outside 0..Length-1: no change
    CStr UpperCased() const;                         // ASCII letters only, as the C locale

    // Search and comparison (bytes).
    int32_t Pos(const CStr& other) const;            // -1 when absent; 0 for an empty search text
    int32_t PosChar(char c) const;                   // -1 when absent
    bool Equals(const CStr& other) const;
    bool operator==(const CStr& other) const { return Equals(other); }
    bool operator==(const char* text) const { return View() == std::string_view(text); }

    // The UTF-16 copy, valid until the next WideText call on this string or
    // its destruction.
    const char16_t* WideText() const;
    bool HasWideCopy() const { return m_wide != nullptr; }

    int32_t Length() const { return m_length; }
    bool IsEmpty() const { return m_length == 0; }
    const char* Text() const { return m_text; }
    char* Buffer() { return m_text; }                // for filling after SetLength
    char operator[](int32_t index) const { return m_text[index]; }
    std::string_view View() const { return {m_text, static_cast<std::size_t>(m_length)}; }

    // Heap strings (entries of string lists) live on the private heap.
    static void* operator new(std::size_t size);
    static void operator delete(void* block) noexcept;

private:
    // Replaces the text by a new block of `length` + 1 bytes made of `head`
    // followed by `tail`; the old block is freed only after the copy.
    void Replace(const char* head, int32_t headLength, const char* tail, int32_t tailLength);
    void ReplaceWithPart(int32_t start, int32_t count);

    int32_t m_length = 0;
    char* m_text = nullptr;
    mutable char16_t* m_wide = nullptr;
};

CStr ConcatTextAndString(const char* text, const CStr& string);
CStr ConcatCharAndString(char c, const CStr& string);

inline CStr operator+(const CStr& a, const CStr& b) { return a.Concat(b); }
inline CStr operator+(const CStr& a, const char* b) { return a.ConcatText(b); }
inline CStr operator+(const CStr& a, char b) { return a.ConcatChar(b); }
inline CStr operator+(const char* a, const CStr& b) { return ConcatTextAndString(a, b); }
inline CStr operator+(char a, const CStr& b) { return ConcatCharAndString(a, b); }

// Frees a heap CStr: its text, its wide copy and the object itself.
void FreeStringObject(CStr* string);

// Comparison without regard to case of two zero-terminated texts, folding
// ASCII letters only (the C locale's rule): <0, 0, >0 as strcmp.
int32_t CompareTextIgnoreCase(const char* a, const char* b);
