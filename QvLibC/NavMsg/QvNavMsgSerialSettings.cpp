/*
 * Moves the line settings of a serial port between three places: this object, the registry and a
 * CSerialPort. Flow control, parity and stop bits are numeric codes in memory but texts in the
 * registry, translated both ways through the same tables. Loading is lenient and falls back to
 * defaults, whereas saving is strict and stops at the first failure.
 */
#include "QvLibC/NavMsg/QvNavMsgSerialSettings.h"

#include "QvLibC/Base/QvErrors.h"
#include "QvLibC/Base/QvException.h"
#include "QvLibC/Base/QvRegistry.h"
#include "QvLibC/NavMsg/QvSerialPort.h"

#include <span>

namespace {

struct SettingText {
    const char* text;
    int32_t code;
};
// Saved texts by code; loading compares flow control and parity without
// regard to case and stop bits exactly. A text not listed loads as code 0.
constexpr SettingText kFlowControls[] = {{"Off", 0}, {"Hardware", 1}, {"Software", 2}};
// A new code needs a row here, otherwise Save throws for it and Load turns its text into 0.
constexpr SettingText kParities[] = {{"Off", 0}, {"Odd", 1}, {"Even", 2}, {"Mark", 3}, {"Space", 4}};
constexpr SettingText kStopBits[] = {{"1", 0}, {"1.5", 1}, {"2", 2}};

enum class TextCompare { Exact, IgnoreCase };

// The first matching row wins: "even" gives 2 for parity with IgnoreCase, while "1.5" gives 1 for
// stop bits with Exact.
int32_t SettingCodeOf(const CStr& text, std::span<const SettingText> table, TextCompare compare)
{
    for (const SettingText& row : table) {
        const bool equal = compare == TextCompare::Exact ? text == row.text
                                                     : CompareTextIgnoreCase(text.Text(), row.text) == 0;
        if (equal) return row.code;
    }
    return 0;
}

const char* SettingTextOf(int32_t code, std::span<const SettingText> table)
{
    for (const SettingText& row : table)
        if (row.code == code) return row.text;
    throw CException("unknown case");
}

} // namespace

void CNavMsgSerialSettings::Load(const CStr& keyPath, int32_t& error)
{
    BaudRate = static_cast<uint32_t>(RegReadUserInteger(keyPath, "BaudRate", 4800));
    DataBits = static_cast<uint32_t>(RegReadUserInteger(keyPath, "DataBits", 8));
    FlowControl = SettingCodeOf(RegReadUserString(keyPath, "FlowControl", ""), kFlowControls, TextCompare::IgnoreCase);
    Parity = SettingCodeOf(RegReadUserString(keyPath, "Parity", ""), kParities, TextCompare::IgnoreCase);
    StopBits = SettingCodeOf(RegReadUserString(keyPath, "StopBits", ""), kStopBits, TextCompare::Exact);
    HKEY key = 0;
    RegOpenKeyChecked(HKEY_CURRENT_USER, keyPath, key, error);
    uint8_t errorChar = 0;
    // Skipped when the key could not be opened, so the error of opening is the one the caller
    // sees.
    if (error == ErrNone) RegReadByteValue("ParityErrorChar", errorChar, error, key);
    ErrorChar = error == ErrNone ? static_cast<char>(errorChar) : 0;
    // Read even after an error above, so all seven settings are assigned in every case.
    ReplaceOnParityError = RegReadUserBool(keyPath, "ParityReplaceOnError", false);
}

void CNavMsgSerialSettings::Save(const CStr& keyPath, int32_t& error)
{
    // The texts first: an unknown code throws before anything is written.
    const char* flowControl = SettingTextOf(FlowControl, kFlowControls);
    const char* parity = SettingTextOf(Parity, kParities);
    const char* stopBits = SettingTextOf(StopBits, kStopBits);
    HKEY key = 0;
    // The value writers of strings and bytes close the key: each opens its own.
    const auto open = [&] {
        RegCreateKeyChecked(HKEY_CURRENT_USER, keyPath, true, key, error);
        return error == ErrNone;
    };
    // Leaves the key open, unlike the text writer below, so several numbers can be written after a
    // single open.
    const auto setDword = [&](const char* name, uint32_t value) {
        RegSetValueChecked(key, name, &value, 4, REG_DWORD, error);
        return error == ErrNone;
    };
    const auto setText = [&](const char* name, const char* text) {
        if (!open()) return false;
        RegWriteStringValue(name, text, error, key);
        return error == ErrNone;
    };
    if (!open()) return;
    // The && stops at the first failure, and `error` then holds that failure.
    const bool dwords = setDword("BaudRate", BaudRate) && setDword("DataBits", DataBits);
    // Closed on success and failure alike, before setText opens the key again into the same
    // variable.
    RegCloseKey(key);
    key = 0;
    if (!dwords || !setText("FlowControl", flowControl) || !setText("Parity", parity) || !setText("StopBits", stopBits))
        return;
    if (!open()) return;
    RegWriteByteValue("ParityErrorChar", static_cast<uint8_t>(ErrorChar), error, key);
    if (error != ErrNone) return;
    // The byte writer has closed the key, so the last number needs a fresh one.
    if (!open()) return;
    setDword("ParityReplaceOnError", ReplaceOnParityError ? 1 : 0);
    RegCloseKey(key);
}

// Takes only the line settings; the port's name and path are set separately by SaveSettings.
void CNavMsgSerialSettings::CopyFrom(const CSerialPort& port)
{
    BaudRate = port.BaudRate;
    DataBits = port.DataBits;
    FlowControl = port.FlowControl;
    Parity = port.Parity;
    ErrorChar = port.ErrorChar;
    ReplaceOnParityError = port.ReplaceOnParityError;
    StopBits = port.StopBits;
}

void CNavMsgSerialSettings::CopyTo(CSerialPort& port) const
{
    port.BaudRate = BaudRate;
    // Stored as 32 bits here to match the registry value, but narrowed to one byte for the port.
    port.DataBits = static_cast<uint8_t>(DataBits);
    port.FlowControl = FlowControl;
    port.Parity = Parity;
    port.ErrorChar = ErrorChar;
    port.ReplaceOnParityError = ReplaceOnParityError;
    port.StopBits = StopBits;
}
