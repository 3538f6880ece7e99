// Fuzz target MessageBoxRecords: the reader of the headless presenter's
// message box records. The handheld installer reads them from the standard
// error of the setup library it calls (a library of the package, and the
// programs it starts), so any bytes may come.
//
// Two checks on every input. Read as it stands, it gives records whose bytes
// come from the input (unescaping only shortens). Cut into four pieces
// (output before a box, its caption, its text, output after it), the box
// written between the two outputs is read back exactly, whatever the
// caption and text hold and whatever surrounds the record (other output
// that looks like a record's first line included).
#include "platform/CodePage.h"
#include "platform/MessageBox.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

void Check(bool condition)
{
    if (!condition) std::abort();
}

void ReadAsItStands(std::string_view output)
{
    std::size_t bytes = 0;
    for (const platform::MessageBoxRecord& record : platform::ParseMessageBoxRecords(output))
        bytes += record.caption.size() + record.text.size();
    Check(bytes <= output.size());
}

// The first four bytes choose where the rest is cut and the box's style.
void ReadBackAWrittenBox(std::string_view input)
{
    constexpr std::size_t kChoices = 4;
    if (input.size() < kChoices) return;
    const auto choice = [&](std::size_t i) { return static_cast<uint8_t>(input[i]); };
    std::string_view rest = input.substr(kChoices);
    const auto take = [&rest](uint8_t share) {
        const std::size_t size = rest.size() * share / 255;
        const std::string_view piece = rest.substr(0, size);
        rest.remove_prefix(size);
        return piece;
    };
    const std::string_view before = take(choice(0));
    const std::string_view caption = take(choice(1));
    const std::string_view text = take(choice(2));
    const std::string_view after = rest;
    const uint32_t style = choice(3);

    const std::string output =
        std::string(before) + platform::FormatMessageBoxRecord(text, caption, style) + std::string(after);
    const std::vector<platform::MessageBoxRecord> records = platform::ParseMessageBoxRecords(output);
    const std::string wantedCaption = platform::Cp1252ToUtf8(caption);
    const std::string wantedText = platform::Cp1252ToUtf8(text);
    constexpr char kDigits[] = "0123456789abcdef";
    const std::string wantedStyle = std::string("0x000000") + kDigits[style >> 4] + kDigits[style & 0xF];
    Check(std::any_of(records.begin(), records.end(), [&](const platform::MessageBoxRecord& record) {
        return record.caption == wantedCaption && record.text == wantedText && record.style == wantedStyle;
    }));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    ReadAsItStands(input);
    ReadBackAWrittenBox(input);
    return 0;
}
