#include "platform/MessageBox.h"

#include "platform/CodePage.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <iterator>
#include <string>
#include <vector>

namespace platform {
namespace {

std::atomic<MessageBoxPresenter> g_presenter{nullptr};
std::atomic<void*> g_presenterContext{nullptr};

constexpr int kStandardError = 2;

// One write(2) per record, retried on short writes, so boxes of different
// threads never interleave inside a record. stdio is not used: the box may be
// shown after a fault, when a stdio lock may be held by the abandoned frame.
void WriteWhole(std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t written = ::write(kStandardError, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return;                         // nowhere left to report to
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
}

char HexDigit(uint32_t value)
{
    return "0123456789abcdef"[value & 0xF];
}

std::string StyleText(uint32_t style)
{
    std::string text = "0x";
    for (int shift = 28; shift >= 0; shift -= 4) text += HexDigit(style >> shift);
    return text;
}

// A record is three lines: the caption and the text are written escaped, so
// that neither holds a line break or a bare quote, and a text line
// "EndMessageBox" or a caption with a quote cannot end the record early.
// Bytes from 0x80 (UTF-8) stay as they are, readable on a terminal.
constexpr std::string_view kHeader = "MessageBox \"";
constexpr std::string_view kStyle = " style 0x";             // after the caption's closing quote
constexpr std::size_t kStyleDigits = 8;
constexpr std::string_view kEnd = "EndMessageBox\n";

struct Escape {
    char byte;
    char letter;            // written after a backslash
};
constexpr Escape kEscapes[] = {{'\\', '\\'}, {'"', '"'}, {'\n', 'n'}, {'\r', 'r'}, {'\t', 't'}};

bool IsControl(unsigned char byte)
{
    return byte < 0x20 || byte == 0x7F;
}

void AppendEscaped(std::string& out, std::string_view utf8)
{
    for (const char byte : utf8) {
        const Escape* escape = std::find_if(std::begin(kEscapes), std::end(kEscapes),
                                            [byte](const Escape& e) { return e.byte == byte; });
        if (escape != std::end(kEscapes)) {
            out += '\\';
            out += escape->letter;
        } else if (IsControl(static_cast<unsigned char>(byte))) {
            out += "\\x";
            out += HexDigit(static_cast<unsigned char>(byte) >> 4);
            out += HexDigit(static_cast<unsigned char>(byte));
        } else {
            out += byte;
        }
    }
}

int HexValue(char digit)
{
    if (digit >= '0' && digit <= '9') return digit - '0';
    if (digit >= 'a' && digit <= 'f') return digit - 'a' + 10;
    if (digit >= 'A' && digit <= 'F') return digit - 'A' + 10;
    return -1;
}

// An escaped field from `at` up to the bare `end` byte, which is passed over;
// false when the bytes are not such a field (a bare quote or control byte,
// an unknown escape, no end).
bool ReadEscaped(std::string_view output, std::size_t& at, char end, std::string& field)
{
    field.clear();
    while (at < output.size()) {
        const char byte = output[at++];
        if (byte == end) return true;
        if (byte == '"' || IsControl(static_cast<unsigned char>(byte))) return false;
        if (byte != '\\') {
            field += byte;
            continue;
        }
        if (at >= output.size()) return false;
        const char letter = output[at++];
        if (letter == 'x') {
            if (output.size() - at < 2) return false;
            const int high = HexValue(output[at]);
            const int low = HexValue(output[at + 1]);
            if (high < 0 || low < 0) return false;
            field += static_cast<char>(high << 4 | low);
            at += 2;
            continue;
        }
        const Escape* escape = std::find_if(std::begin(kEscapes), std::end(kEscapes),
                                            [letter](const Escape& e) { return e.letter == letter; });
        if (escape == std::end(kEscapes)) return false;
        field += escape->byte;
    }
    return false;
}

bool Skip(std::string_view output, std::size_t& at, std::string_view expected)
{
    if (output.substr(at, expected.size()) != expected) return false;
    at += expected.size();
    return true;
}

// The record whose first line begins at `at`; false when there is none
// there. `at` moves past the record.
bool ReadRecord(std::string_view output, std::size_t& at, MessageBoxRecord& record)
{
    if (!Skip(output, at, kHeader) || !ReadEscaped(output, at, '"', record.caption)) return false;
    if (!Skip(output, at, kStyle) || output.size() - at < kStyleDigits) return false;
    const std::string_view digits = output.substr(at, kStyleDigits);
    if (!std::all_of(digits.begin(), digits.end(), [](char digit) { return HexValue(digit) >= 0; })) return false;
    record.style = "0x" + std::string(digits);
    at += kStyleDigits;
    return Skip(output, at, "\n") && ReadEscaped(output, at, '\n', record.text) && Skip(output, at, kEnd);
}

} // namespace

std::string FormatMessageBoxRecord(std::string_view text, std::string_view caption, uint32_t style)
{
    std::string record(kHeader);
    AppendEscaped(record, Cp1252ToUtf8(caption));
    record += "\" style " + StyleText(style) + "\n";
    AppendEscaped(record, Cp1252ToUtf8(text));
    record += "\n";
    record += kEnd;
    return record;
}

int32_t WriteMessageBoxRecord(WindowHandle, std::string_view text, std::string_view caption, uint32_t style)
{
    WriteWhole(FormatMessageBoxRecord(text, caption, style));
    return kMessageBoxAnswerOk;
}

std::vector<MessageBoxRecord> ParseMessageBoxRecords(std::string_view output)
{
    // A record may follow anything, also a line of another program's output
    // that looks like a record's first line: where no whole record begins,
    // the search goes on from the next byte.
    std::vector<MessageBoxRecord> records;
    for (std::size_t at = output.find(kHeader); at != std::string_view::npos;) {
        std::size_t end = at;
        MessageBoxRecord record;
        if (ReadRecord(output, end, record)) {
            records.push_back(std::move(record));
            at = output.find(kHeader, end);
        } else {
            at = output.find(kHeader, at + 1);
        }
    }
    return records;
}

int32_t ShowMessageBox(WindowHandle owner, std::string_view text, std::string_view caption,
                       uint32_t style)
{
    const MessageBoxPresenter presenter = g_presenter.load(std::memory_order_acquire);
    if (presenter == nullptr) return WriteMessageBoxRecord(owner, text, caption, style);
    return presenter(g_presenterContext.load(std::memory_order_acquire), owner, text, caption, style);
}

void SetMessageBoxPresenter(MessageBoxPresenter presenter, void* context)
{
    g_presenterContext.store(context, std::memory_order_release);
    g_presenter.store(presenter, std::memory_order_release);
}

} // namespace platform
