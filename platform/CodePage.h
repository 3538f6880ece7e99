// CodePage.h: the handheld's 8-bit code page, Windows-1252.
//
// Texts inside the program are Windows-1252 bytes, as on the device; they are
// converted only where they leave the program: UTF-16 toward the system calls
// that take it, UTF-8 toward Linux file names and terminals. Nothing here
// depends on the host locale.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// Windows-1252 byte -> UTF-16 unit. The five bytes the code page leaves
// undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to the C1 controls of the same
// value, as the device's conversion does, so every byte survives a round trip.
char16_t Cp1252ToUtf16(unsigned char byte);

// UTF-16 unit -> Windows-1252 byte; false when the code page lacks it.
bool Utf16ToCp1252(char16_t unit, unsigned char& byte);

std::u16string Cp1252ToUtf16(std::string_view text);
// Units the code page lacks (and surrogates) become `replacement`.
std::string Utf16ToCp1252(std::u16string_view text, char replacement = '?');

std::string Cp1252ToUtf8(std::string_view text);
// Characters the code page lacks become `replacement`; so does every byte
// that does not start a well-formed UTF-8 sequence.
std::string Utf8ToCp1252(std::string_view text, char replacement = '?');

// Case mapping of Windows-1252 letters (ASCII, Latin-1 letters, Š Œ Ž Ÿ).
// ß and µ have no single-byte upper case and stay as they are.
unsigned char Cp1252ToUpper(unsigned char byte);
unsigned char Cp1252ToLower(unsigned char byte);

} // namespace platform
