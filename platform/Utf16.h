// Utf16.h: UTF-16 to code points, for the platform layer's own text paths
// (font names, text layout; Utf8.h encodes code points onward). A surrogate
// pair makes one code point; a lone surrogate becomes U+FFFD.
#pragma once

#include <string>
#include <string_view>

namespace platform {

inline std::u32string DecodeUtf16(std::u16string_view text)
{
    constexpr char32_t kReplacement = 0xFFFD;
    std::u32string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i];
        const bool high = unit >= 0xD800 && unit <= 0xDBFF;
        if (high && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            out += static_cast<char32_t>(0x10000 + ((unit - 0xD800) << 10) + (text[i + 1] - 0xDC00));
            ++i;
        } else if (unit >= 0xD800 && unit <= 0xDFFF) {
            out += kReplacement;
        } else {
            out += unit;
        }
    }
    return out;
}

} // namespace platform
