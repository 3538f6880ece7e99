// RegistryHive.cpp: sections
//   names: case folding, the tree
//   UTF-16 <-> UTF-8 with the escapes of the text form
//   writing the text form
//   reading the text form
#include "platform/RegistryHive.h"

#include "platform/CodePage.h"
#include "platform/Utf8.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <unordered_map>
#include <unordered_set>

namespace platform {
namespace {

// ---------------------------------------------------------------- names

char16_t Folded(char16_t unit)
{
    // Case is folded by way of code page 1252; a unit that has no byte there is compared as it
    // stands.
    unsigned char byte = 0;
    if (!Utf16ToCp1252(unit, byte)) return unit;
    return Cp1252ToUtf16(Cp1252ToUpper(byte));
}

// Two names are equal exactly when their folded forms are.
std::u16string FoldedName(std::u16string_view name)
{
    // Folding goes unit by unit and keeps the length, so this form can serve as a hash key that
    // agrees with RegistryNamesEqual.
    std::u16string folded(name);
    for (char16_t& unit : folded) unit = Folded(unit);
    return folded;
}

// A linear search in list order, giving end() when no name matches. `getName` lets one search
// serve both the values and the subkeys, which are held through pointers.
template <typename Item, typename GetName>
auto FindByName(Item& items, std::u16string_view name, GetName getName)
{
    return std::find_if(items.begin(), items.end(),
                        [&](const auto& item) { return RegistryNamesEqual(getName(item), name); });
}

// ---------------------------------------------------------------- UTF-16 <-> UTF-8

constexpr char kHexDigits[] = "0123456789abcdef";

bool IsHighSurrogate(char16_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool IsLowSurrogate(char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

// Writes the highest digit first: with 4 digits the shifts are 12, 8, 4, 0, so 0xE9 becomes
// "00e9". Bits above the asked digits are dropped, so the caller picks enough of them.
void AppendHex(std::string& out, uint32_t value, int digits)
{
    for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) out += kHexDigits[(value >> shift) & 0xF];
}

// How one character is written: `needsEscape` decides for ASCII and
// `escapeByte` / `escapeUnit` write the escapes.
struct EscapeRule {
    bool (*needsEscape)(char32_t cp);
    const char* bytePrefix;       // "%" or "\\x"
    const char* unitPrefix;       // "%u" or "\\u"
    bool escapeQuoteAndBackslash; // inside a quoted text
};

// Brackets delimit a key line and '%' starts an escape, so none of them may stand bare in a name.
// '\' is not listed because it only separates names.
bool PathNeedsEscape(char32_t cp) { return cp < 0x20 || cp == 0x7F || cp == '%' || cp == '[' || cp == ']'; }
bool QuotedNeedsEscape(char32_t cp) { return cp < 0x20 || cp == 0x7F; }

constexpr EscapeRule kPathRule{&PathNeedsEscape, "%", "%u", false};
constexpr EscapeRule kQuotedRule{&QuotedNeedsEscape, "\\x", "\\u", true};

// Writes `text` so that the reader gets back the same UTF-16 units, even where they are not
// well-formed UTF-16.
void AppendEscaped(std::string& out, std::u16string_view text, const EscapeRule& rule)
{
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t u = text[i];
        if (IsHighSurrogate(u) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
            // A surrogate pair becomes one UTF-8 character: D83D DE00 gives 0x10000 + (0x3D << 10)
            // + 0x200 = 0x1F600.
            AppendUtf8(out, 0x10000 + ((char32_t(u) - 0xD800) << 10) + (char32_t(text[i + 1]) - 0xDC00));
            ++i;
        } else if (IsHighSurrogate(u) || IsLowSurrogate(u)) {
            // UTF-8 has no form for half a pair, so a lone surrogate is kept as a four-digit
            // escape.
            out += rule.unitPrefix;
            AppendHex(out, u, 4);
        } else if (rule.needsEscape(u)) {
            // Two digits are enough: both rules ask for this escape only at 0x7F or below, and the
            // reader refuses a two-digit escape from 0x80 on.
            out += rule.bytePrefix;
            AppendHex(out, u, 2);
        } else if (rule.escapeQuoteAndBackslash && (u == '"' || u == '\\')) {
            out += '\\';
            out += static_cast<char>(u);
        } else {
            AppendUtf8(out, u);
        }
    }
}

// ---------------------------------------------------------------- writing

struct FormRow {
    uint32_t type;
    const char* prefix;
};
// AppendValue picks a row by its position (REG_SZ first), while the reader's Form tries the rows
// by prefix; a changed order must be matched in AppendValue.
constexpr FormRow kStringForms[] = {{kRegSz, "sz:"}, {kRegExpandSz, "expand_sz:"}};

// REG_SZ / REG_EXPAND_SZ data written as text: whole UTF-16 units ending in
// exactly one terminating zero (zeros inside are escaped, so nothing is lost).
bool IsTextData(const std::vector<uint8_t>& data)
{
    // The bytes 41 00 00 00 are the text "A"; an odd length, an empty value or a missing final
    // zero sends the value to the hex form instead.
    return data.size() >= 2 && data.size() % 2 == 0 && data[data.size() - 1] == 0 && data[data.size() - 2] == 0;
}

// `data` must hold at least 2 * `count` bytes. The low byte comes first whatever the host's byte
// order: 41 00 gives 0x0041.
std::u16string UnitsOf(const std::vector<uint8_t>& data, std::size_t count)
{
    std::u16string units(count, u'\0');
    for (std::size_t i = 0; i < count; ++i)
        units[i] = static_cast<char16_t>(data[2 * i] | (data[2 * i + 1] << 8));
    return units;
}

// The single space stands between bytes and not after the last, as the reader's Bytes demands.
// Empty data writes nothing and reads back as empty.
void AppendBytes(std::string& out, const std::vector<uint8_t>& data)
{
    for (std::size_t i = 0; i < data.size(); ++i) {
        if (i > 0) out += ' ';
        AppendHex(out, data[i], 2);
    }
}

// Picks the most readable form that still gives back the same type and bytes. A value whose data
// does not fit its type, such as a DWORD of 3 bytes, falls through to the hex form, so nothing is
// lost or padded.
void AppendValue(std::string& out, const RegistryValue& value)
{
    out += '"';
    AppendEscaped(out, value.name, kQuotedRule);
    out += "\"=";
    if (value.type == kRegDword && value.data.size() == 4) {
        uint32_t number = 0;
        // Copied in the host's byte order, as Form does when reading; on a little-endian host the
        // bytes 01 00 00 00 are written as dword:00000001.
        std::memcpy(&number, value.data.data(), 4);
        out += "dword:";
        AppendHex(out, number, 8);
    } else if (value.type == kRegBinary) {
        out += "binary:";
        AppendBytes(out, value.data);
    } else if ((value.type == kRegSz || value.type == kRegExpandSz) && IsTextData(value.data)) {
        out += kStringForms[value.type == kRegSz ? 0 : 1].prefix;
        out += '"';
        // The terminating zero is left out and Form puts it back: 4 bytes of data give 4 / 2 - 1 =
        // 1 unit of text.
        AppendEscaped(out, UnitsOf(value.data, value.data.size() / 2 - 1), kQuotedRule);
        out += '"';
    } else {
        out += "hex(" + std::to_string(value.type) + "):";
        AppendBytes(out, value.data);
    }
    out += '\n';
}

// Writes the key and then everything below it, depth first. Its values must come before its
// subkeys, because a value line belongs to the last key line above it. A key without values gets
// its line too, or it would vanish on the next load.
void AppendKey(std::string& out, const RegistryNode& node, const std::string& path)
{
    out += "\n[" + path + "]\n";
    for (const RegistryValue& value : node.Values()) AppendValue(out, value);
    for (const auto& subkey : node.Subkeys()) {
        // `path` is escaped already, so only the new name is escaped here; a second pass would
        // turn "%25" into "%2525". Keys directly below the root, whose path is empty, get no
        // leading '\'.
        std::string child = path.empty() ? std::string() : path + "\\";
        AppendEscaped(child, subkey->Name(), kPathRule);
        AppendKey(out, *subkey, child);
    }
}

// ---------------------------------------------------------------- reading

constexpr std::string_view kMagicLine = "VaerloRegistryHive 1";

int HexValue(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Reads exactly `digits` hex digits at text[i].
bool ReadHex(std::string_view text, std::size_t& i, int digits, uint32_t& value)
{
    // The length is checked first, so the loop cannot run past the end. After a bad digit `i` and
    // `value` are left partway, and the callers give up the whole line.
    if (i + static_cast<std::size_t>(digits) > text.size()) return false;
    value = 0;
    for (int k = 0; k < digits; ++k) {
        const int v = HexValue(text[i++]);
        if (v < 0) return false;
        value = (value << 4) | static_cast<uint32_t>(v);
    }
    return true;
}

// One UTF-8 character at text[i] as UTF-16 units; false when malformed.
bool ReadUtf8(std::string_view text, std::size_t& i, std::u16string& out)
{
    char32_t cp = 0;
    if (!DecodeUtf8(text, i, cp)) return false;
    if (cp < 0x10000) {
        out += static_cast<char16_t>(cp);
    } else {
        // The reverse of the pairing in AppendEscaped: 0x1F600 - 0x10000 = 0xF600, whose upper
        // bits give D800 + 3D and whose low ten bits give DC00 + 200.
        out += static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
        out += static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
    }
    return true;
}

// Builds a tree from the text form in one pass. Read cuts the text into lines and Line sends each
// to KeyLine, which moves `m_key`, or to ValueLine, which appends to it. Duplicates are found
// through `m_index` alone, so the root must be empty at the start: keys already in it would not be
// seen and would be added again. One reader serves one text.
class HiveReader {
public:
    // A lenient reader keeps going past a bad line: it drops the line (a bad
    // key line also drops the values under it) and keeps everything else.
    enum class Mode { Strict, Lenient };
    HiveReader(RegistryNode& root, std::string& problem, Mode mode = Mode::Strict)
        : m_root(root), m_problem(problem), m_lenient(mode == Mode::Lenient)
    {
    }

    bool Read(std::string_view text)
    {
        if (text.size() > kMaxHiveFileBytes) {
            if (!m_lenient) return Fail("larger than a hive can be");
            // The cut may fall inside a line; that last piece is then judged like any other line.
            text = text.substr(0, kMaxHiveFileBytes);
        }
        while (!text.empty()) {
            const std::size_t end = text.find('\n');
            std::string_view line = text.substr(0, end);
            // A last line without its newline counts too: substr took all the rest, and the rest
            // is removed here.
            text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
            ++m_number;
            if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
            if (Line(line)) continue;
            if (!m_lenient) return false;
            // After one bad line the first-line check is given up; otherwise a damaged first line
            // would make every later line fail against it.
            m_sawMagic = true;
            // Values that follow must not land in the key before the bad one; with no key,
            // ValueLine refuses them. `line` is not empty here, since Line accepts empty lines.
            if (line.front() == '[') m_key = nullptr;
        }
        // Reached with an empty text or one of blank and comment lines only.
        if (!m_sawMagic) return Fail("not a registry hive (no \"VaerloRegistryHive 1\" line)");
        return true;
    }

private:
    bool Line(std::string_view line)
    {
        // Accepted even before the magic line, because FormatRegistryHive writes two comment lines
        // above it.
        if (line.empty() || line.front() == ';') return true;
        if (!m_sawMagic) {
            if (line != kMagicLine) return Fail("not a registry hive (expected \"VaerloRegistryHive 1\")");
            m_sawMagic = true;
            return true;
        }
        if (line.front() == '[') return KeyLine(line);
        if (line.front() == '"') return ValueLine(line);
        return Fail("expected [key] or \"value\"=...");
    }

    bool KeyLine(std::string_view line)
    {
        if (line.back() != ']') return Fail("a key line ends with ']'");
        // The line has at least two characters here: a lone '[' already failed the test for ']'.
        const std::string_view path = line.substr(1, line.size() - 2);
        // The whole path is read before any key is made: a bad line makes none.
        std::vector<std::u16string> names;
        std::size_t i = 0;
        // `i` may equal the size so that a trailing '\' is caught: "A\" comes round again with i =
        // 2 and finds an empty name, while "A" leaves with i = 2 past its size of 1. The root's
        // "[]" skips the loop.
        while (!path.empty() && i <= path.size()) {
            std::u16string name;
            while (i < path.size() && path[i] != '\\') {
                if (!PathCharacter(path, i, name)) return false;
            }
            if (name.empty()) return Fail("empty key name in the path");
            if (name.size() > kMaxKeyNameLength) return Fail("key name longer than 255 characters");
            if (names.size() >= kMaxKeyDepth) return Fail("keys nested deeper than 512");
            names.push_back(std::move(name));
            ++i;                                    // past '\' (or the end)
        }
        // Walks down from the root, adding what is missing, so a parent need not have a line of
        // its own. A key listed twice simply goes on receiving values.
        m_key = &m_root;
        for (std::u16string& name : names) m_key = &Subkey(*m_key, std::move(name));
        return true;
    }

    // Appends one character of a name, plain or escaped, and moves `i` past it.
    bool PathCharacter(std::string_view path, std::size_t& i, std::u16string& name)
    {
        const char c = path[i];
        if (c == '[' || c == ']' || static_cast<unsigned char>(c) < 0x20) return Fail("unescaped character in a key path");
        if (c != '%') {
            if (!ReadUtf8(path, i, name)) return Fail("malformed UTF-8");
            return true;
        }
        ++i;
        uint32_t value = 0;
        if (i < path.size() && path[i] == 'u') {
            ++i;
            if (!ReadHex(path, i, 4, value)) return Fail("bad %u escape");
        } else if (!ReadHex(path, i, 2, value) || value >= 0x80) {
            return Fail("bad % escape");
        }
        // No key can be given such a name: '\' separates the names of a path.
        if (value == '\\') return Fail("'\\' inside a key name");
        name += static_cast<char16_t>(value);
        return true;
    }

    // A quoted text at line[i] (at its '"'); i ends after the closing quote.
    bool Quoted(std::string_view line, std::size_t& i, std::u16string& text, std::size_t limit)
    {
        if (i >= line.size() || line[i] != '"') return Fail("expected '\"'");
        ++i;
        while (i < line.size() && line[i] != '"') {
            if (line[i] == '\\') {
                if (!QuotedEscape(line, i, text)) return false;
            } else if (static_cast<unsigned char>(line[i]) < 0x20) {
                return Fail("unescaped control character in a text");
            } else if (!ReadUtf8(line, i, text)) {
                return Fail("malformed UTF-8");
            }
            // Checked after each character, so an overlong text stops at most two units past the
            // limit. The limit counts UTF-16 units, not bytes of the line.
            if (text.size() > limit) return Fail("text too long");
        }
        if (i >= line.size()) return Fail("text without its closing '\"'");
        ++i;
        return true;
    }

    // Takes the escape at line[i], its '\' included. A quote after '\' is consumed here, so Quoted
    // does not take it for the closing one.
    bool QuotedEscape(std::string_view line, std::size_t& i, std::u16string& text)
    {
        ++i;
        if (i >= line.size()) return Fail("'\\' at the end of the line");
        const char c = line[i++];
        uint32_t value = 0;
        if (c == '"' || c == '\\') text += static_cast<char16_t>(c);
        else if (c == 'x' && ReadHex(line, i, 2, value) && value < 0x80) text += static_cast<char16_t>(value);
        else if (c == 'u' && ReadHex(line, i, 4, value)) text += static_cast<char16_t>(value);
        else return Fail("bad escape in a text");
        return true;
    }

    // `data` must come in empty, since its emptiness marks the first byte.
    bool Bytes(std::string_view text, std::vector<uint8_t>& data)
    {
        std::size_t i = 0;
        while (i < text.size()) {
            // Each byte but the first needs a space before it: "0a ff" reads 0a, the space, then
            // ff. A trailing space fails in ReadHex, which finds no digits after it.
            if (!data.empty() && text[i++] != ' ') return Fail("bytes are separated by one space");
            uint32_t byte = 0;
            if (!ReadHex(text, i, 2, byte)) return Fail("expected two hex digits per byte");
            data.push_back(static_cast<uint8_t>(byte));
            if (data.size() > kMaxValueBytes) return Fail("value larger than 1 MiB");
        }
        return true;
    }

    bool ValueLine(std::string_view line)
    {
        if (m_key == nullptr) return Fail("a value before any [key] line");
        std::size_t i = 0;
        std::u16string name;
        if (!Quoted(line, i, name, kMaxValueNameLength)) return false;
        if (i >= line.size() || line[i] != '=') return Fail("expected '=' after the value name");
        // insert tells of a folded name already there, so "Size" and "SIZE" clash.
        // AppendValueUnchecked does not look for duplicates itself.
        if (!m_index[m_key].values.insert(FoldedName(name)).second) return Fail("value listed twice in its key");
        const std::string_view form = line.substr(i + 1);
        uint32_t type = 0;
        std::vector<uint8_t> data;
        if (!Form(form, type, data)) return false;
        // Appended only once the whole line has been read, so a refused line adds no value to the
        // tree.
        m_key->AppendValueUnchecked(std::move(name), type, std::move(data));
        return true;
    }

    // The subkey of `parent`, appended when this is its first mention.
    RegistryNode& Subkey(RegistryNode& parent, std::u16string name)
    {
        // A new name gets a null entry, filled by the next line through the reference. The first
        // spelling met is the one the key keeps.
        RegistryNode*& child = m_index[&parent].subkeys[FoldedName(name)];
        if (child == nullptr) child = &parent.AppendSubkeyUnchecked(std::move(name));
        return *child;
    }

    // The prefix alone chooses the form, and each form must use up the rest of the line. `data`
    // comes in empty.
    bool Form(std::string_view form, uint32_t& type, std::vector<uint8_t>& data)
    {
        if (form.starts_with("dword:")) {
            std::size_t i = 6;
            uint32_t number = 0;
            // The test of `i` refuses a ninth digit; ReadHex has refused fewer than eight.
            if (!ReadHex(form, i, 8, number) || i != form.size()) return Fail("dword: takes 8 hex digits");
            type = kRegDword;
            data.resize(4);
            std::memcpy(data.data(), &number, 4);
            return true;
        }
        if (form.starts_with("binary:")) {
            type = kRegBinary;
            return Bytes(form.substr(7), data);
        }
        for (const FormRow& row : kStringForms) {
            if (!form.starts_with(row.prefix)) continue;
            std::size_t i = std::strlen(row.prefix);
            std::u16string text;
            // One unit is kept free for the zero added below: at 1 MiB the text may have 524,287
            // units, which with the zero fill 1,048,576 bytes exactly.
            if (!Quoted(form, i, text, kMaxValueBytes / 2 - 1)) return false;
            if (i != form.size()) return Fail("characters after the text");
            type = row.type;
            text += u'\0';
            for (const char16_t unit : text) {
                data.push_back(static_cast<uint8_t>(unit & 0xFF));
                data.push_back(static_cast<uint8_t>(unit >> 8));
            }
            return true;
        }
        if (form.starts_with("hex(")) {
            const std::size_t close = form.find("):");
            if (close == std::string_view::npos) return Fail("hex(type): expected");
            const auto [end, error] = std::from_chars(form.data() + 4, form.data() + close, type);
            // The number must reach right up to the ')': "hex(7x):" is refused, as are an empty
            // number and one beyond 32 bits.
            if (error != std::errc() || end != form.data() + close) return Fail("bad type number");
            return Bytes(form.substr(close + 2), data);
        }
        return Fail("unknown value form");
    }

    // Returns false so that a caller can report and give up in one statement. A lenient reader
    // overwrites the text at each bad line, so the last problem remains.
    bool Fail(const std::string& what)
    {
        m_problem = "line " + std::to_string(m_number) + ": " + what;
        return false;
    }

    // The folded names each key has so far. Searching the key's own lists
    // on every line made loading quadratic: 10,000 values in one key took
    // seconds, a 1 MB hive minutes.
    struct KeyIndex {
        std::unordered_map<std::u16string, RegistryNode*> subkeys;
        std::unordered_set<std::u16string> values;
    };

    RegistryNode& m_root;
    std::string& m_problem;
    // Keyed by node address. Nodes are allocated one by one, so their addresses hold while the
    // lists of subkeys grow.
    std::unordered_map<const RegistryNode*, KeyIndex> m_index;
    // The key that value lines go to; null before the first key line and after one that was
    // dropped.
    RegistryNode* m_key = nullptr;
    bool m_sawMagic = false;
    int m_number = 0;
    bool m_lenient = false;
};

} // namespace

// ---------------------------------------------------------------- names, tree

bool RegistryNamesEqual(std::u16string_view a, std::u16string_view b)
{
    // Folding never changes a length, so names of different sizes cannot match.
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (Folded(a[i]) != Folded(b[i])) return false;
    return true;
}

// The node stays owned by this one; the pointer dies when the subkey or a key above it is deleted.
RegistryNode* RegistryNode::FindSubkey(std::u16string_view name) const
{
    const auto found = FindByName(m_subkeys, name, [](const auto& node) -> std::u16string_view { return node->m_name; });
    return found == m_subkeys.end() ? nullptr : found->get();
}

// Points into the list itself, so do not keep it across a change to the key's values.
const RegistryValue* RegistryNode::FindValue(std::u16string_view name) const
{
    const auto found = FindByName(m_values, name, [](const RegistryValue& v) -> std::u16string_view { return v.name; });
    return found == m_values.end() ? nullptr : &*found;
}

// An existing key is returned with the spelling it was created with; `name` is then not stored.
RegistryNode& RegistryNode::AddSubkey(std::u16string_view name)
{
    if (RegistryNode* existing = FindSubkey(name)) return *existing;
    return AppendSubkeyUnchecked(std::u16string(name));
}

// The caller must know that no subkey has this name: of two equal names FindSubkey would reach
// only the first.
RegistryNode& RegistryNode::AppendSubkeyUnchecked(std::u16string name)
{
    m_subkeys.push_back(std::make_unique<RegistryNode>(std::move(name)));
    return *m_subkeys.back();
}

void RegistryNode::AppendValueUnchecked(std::u16string name, uint32_t type, std::vector<uint8_t> data)
{
    m_values.push_back({std::move(name), type, std::move(data)});
}

// A value that exists keeps its place in the list and the spelling of its name; only type and data
// are replaced.
void RegistryNode::SetValue(std::u16string_view name, uint32_t type, std::vector<uint8_t> data)
{
    const auto found = FindByName(m_values, name, [](const RegistryValue& v) -> std::u16string_view { return v.name; });
    if (found != m_values.end()) {
        found->type = type;
        found->data = std::move(data);
        return;
    }
    AppendValueUnchecked(std::u16string(name), type, std::move(data));
}

bool RegistryNode::DeleteValue(std::u16string_view name)
{
    const auto found = FindByName(m_values, name, [](const RegistryValue& v) -> std::u16string_view { return v.name; });
    if (found == m_values.end()) return false;
    m_values.erase(found);
    return true;
}

// Frees the whole branch below the subkey as well. A caller that must spare keys with subkeys
// checks first, as RegistryDeleteKey does.
bool RegistryNode::DeleteSubkey(std::u16string_view name)
{
    const auto found = FindByName(m_subkeys, name, [](const auto& node) -> std::u16string_view { return node->m_name; });
    if (found == m_subkeys.end()) return false;
    m_subkeys.erase(found);
    return true;
}

// ---------------------------------------------------------------- text form

std::string FormatRegistryHive(const RegistryNode& root, std::string_view title)
{
    std::string out = "; Vaerlo 4R Mobile registry hive: ";
    // The title goes into a comment line, so it must not contain a line break.
    out += title;
    out += "\n; Saved by the programs of this device; edit only while none of them runs.\n";
    out += kMagicLine;
    out += '\n';
    AppendKey(out, root, std::string());
    return out;
}

// Empties `root` but keeps its name. On failure it holds what was read before the bad line, so
// Refresh parses into a node of its own and moves it into the hive only when this succeeds.
bool ParseRegistryHive(std::string_view text, RegistryNode& root, std::string& problem)
{
    root = RegistryNode(root.Name());
    HiveReader reader(root, problem);
    return reader.Read(text);
}

// The result of Read is ignored: whatever well-formed lines gave is the outcome, which may be an
// empty root.
void RecoverRegistryHive(std::string_view text, RegistryNode& root)
{
    root = RegistryNode(root.Name());
    std::string lastProblem;
    HiveReader reader(root, lastProblem, HiveReader::Mode::Lenient);
    reader.Read(text);
}

} // namespace platform
