/*
 * Converts between a Registry and REGEDIT4-style text, keeping the order of keys and values.
 * Parser walks the text with one shared cursor: Run takes a line at a time and passes it to
 * KeyLine or ValueLine, and ParseValue pulls further lines itself when a hex value continues. A
 * bad line does not stop the reading; Fail notes the first one and the remaining lines are still
 * read. The writing half uses the same escapes and value forms, so the two have to be changed
 * together.
 */
#include "settings/RegistryText.h"

#include <cstdio>
#include <unordered_set>

#include "platform/Text.h"

namespace tl {

namespace {

std::string_view TrimLeft(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    return s;
}

std::string_view TrimRight(std::string_view s) {
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Hex number of 1..8 digits filling the whole of s.
bool ParseHex32(std::string_view s, uint32_t& out) {
    // Eight digits are the most that 32 bits hold, so the shift below loses none; "1f" gives 1,
    // then 1 * 16 + 15 = 31.
    if (s.empty() || s.size() > 8) return false;
    out = 0;
    for (char c : s) {
        int d = HexDigit(c);
        if (d < 0) return false;
        out = (out << 4) | uint32_t(d);
    }
    return true;
}

// UTF-8 to UTF-16; false when the bytes are not valid UTF-8 (the text then has U+FFFD in them).
bool DecodeUtf8(std::string_view bytes, std::u16string& out) {
    out = Utf8ToUtf16(bytes);
    // Malformed input does not survive the round trip: what was replaced comes back as the bytes
    // of U+FFFD and differs from the original.
    return Utf16ToUtf8(out) == bytes;
}

// A quoted string at the start of s (s[0] == '"'); on success s is advanced past the closing quote.
bool ParseQuoted(std::string_view& s, std::string& out, std::string& problem) {
    out.clear();
    size_t i = 1;
    for (; i < s.size(); ++i) {
        char c = s[i];
        if (c == '"') {
            s.remove_prefix(i + 1);
            return true;
        }
        if (c != '\\') {
            out += c;
            continue;
        }
        // A backslash at the very end has no character after it and is reported as a missing
        // quote.
        if (++i == s.size()) break;
        switch (s[i]) {
        case '\\': out += '\\'; break;
        case '"': out += '"'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        default: problem = "unknown escape in a string"; return false;
        }
    }
    problem = "string without its closing quote";
    return false;
}

bool ParseHexBytes(std::string_view s, std::vector<uint8_t>& out, std::string& problem) {
    out.clear();
    s = TrimRight(TrimLeft(s));
    while (!s.empty()) {
        size_t comma = s.find(',');
        std::string_view item = TrimRight(TrimLeft(s.substr(0, comma)));
        uint32_t b = 0;
        // The length test keeps the value within a byte, so the cast below cuts nothing. An empty
        // item, as in "01,,02", fails in ParseHex32.
        if (item.size() > 2 || !ParseHex32(item, b)) {
            problem = "bad byte in a hex value";
            return false;
        }
        out.push_back(uint8_t(b));
        if (comma == std::string_view::npos) break;
        s = TrimLeft(s.substr(comma + 1));   // a comma may end the list
    }
    return true;
}

// Single use: Run reads the text once and moves the result out. text_ is a view, so the caller's
// text has to outlive the parser.
class Parser {
public:
    explicit Parser(std::string_view text) : text_(text) {
        if (text_.substr(0, 3) == "\xEF\xBB\xBF") text_.remove_prefix(3);
    }

    RegistryParse Run() {
        std::string_view line;
        bool headerSeen = false;
        while (NextLine(line)) {
            // Copied because a hex value with continuation lines moves lineNo_ on; a problem is
            // reported at the line where the value began.
            const int lineNo = lineNo_;
            std::string_view t = TrimLeft(line);
            if (t.empty() || t.front() == ';') continue;
            if (!headerSeen) {
                headerSeen = true;
                std::string_view h = TrimRight(t);
                if (h == "REGEDIT4" || h == "Windows Registry Editor Version 5.00") continue;
                // No continue here: the line is then handled as a key or value, so a text without
                // the header still loads.
                Fail(lineNo, "the first line is not REGEDIT4");
            }
            if (t.front() == '[') {
                KeyLine(lineNo, TrimRight(t));
            } else if (t.front() == '"' || t.front() == '@') {
                ValueLine(lineNo, t);
            } else {
                Fail(lineNo, "neither a key nor a value");
            }
        }
        return std::move(result_);
    }

private:
    bool NextLine(std::string_view& line) {
        // After a last line without a newline pos_ is one past the size, hence >=. A final newline
        // adds no empty line.
        if (pos_ >= text_.size()) return false;
        size_t end = text_.find('\n', pos_);
        if (end == std::string_view::npos) end = text_.size();
        line = text_.substr(pos_, end - pos_);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        pos_ = end + 1;
        ++lineNo_;
        return true;
    }

    void Fail(int lineNo, const char* problem) {
        if (result_.badLine == 0) {
            result_.badLine = lineNo;
            result_.problem = problem;
        }
    }

    void KeyLine(int lineNo, std::string_view t) {
        // Cleared first so that values under a refused key line are refused too, not added to the
        // key before it.
        haveKey_ = false;
        if (t.size() < 3 || t.back() != ']' || t[1] == '-') {
            Fail(lineNo, "bad key line");
            return;
        }
        if (!DecodeUtf8(t.substr(1, t.size() - 2), key_)) Fail(lineNo, "text that is not UTF-8");
        result_.registry.CreateKey(key_);
        keyId_ = ToLowerAscii(key_);
        // The NUL keeps key and name apart: without it key "ab" with value "c" and key "a" with
        // value "bc" would make the same entry in seen_.
        keyId_ += u'\0';
        haveKey_ = true;
    }

    void ValueLine(int lineNo, std::string_view t) {
        std::string problem;
        RegValue v;
        if (!ParseValue(t, v, problem)) {
            Fail(lineNo, problem.c_str());
            return;
        }
        // Tested after parsing, when a hex value's continuation lines are already consumed and Run
        // cannot meet them as lines of their own.
        if (!haveKey_) {
            Fail(lineNo, "a value outside any key");
            return;
        }
        if (!utf8Ok_) Fail(lineNo, "text that is not UTF-8");
        // Names repeat rarely; only a repeat pays for the search that replaces the older value.
        std::u16string id = keyId_;
        id += ToLowerAscii(v.name);
        // seen_ covers the whole text, so a repeat is caught even when its key appears in two
        // places. The later value wins but takes the earlier one's position.
        if (seen_.insert(std::move(id)).second)
            result_.registry.AddNewValue(key_, std::move(v));
        else
            result_.registry.SetValue(key_, std::move(v));
    }

    bool ParseValue(std::string_view t, RegValue& v, std::string& problem) {
        // Bad UTF-8 only clears this flag; the value is still stored, and ValueLine reports the
        // line.
        utf8Ok_ = true;
        std::string raw;
        if (t.front() == '@') {
            t.remove_prefix(1);
        } else {
            if (!ParseQuoted(t, raw, problem)) return false;
            utf8Ok_ &= DecodeUtf8(raw, v.name);
        }
        t = TrimLeft(t);
        if (t.empty() || t.front() != '=') {
            problem = "value name without \"=\"";
            return false;
        }
        t = TrimLeft(t.substr(1));
        if (!t.empty() && t.front() == '"') {
            if (!ParseQuoted(t, raw, problem)) return false;
            if (!TrimRight(t).empty()) {
                problem = "text after a string";
                return false;
            }
            v.type = kRegSz;
            utf8Ok_ &= DecodeUtf8(raw, v.text);
            return true;
        }
        if (t.substr(0, 6) == "dword:") {
            v.type = kRegDword;
            if (ParseHex32(TrimRight(t.substr(6)), v.dword)) return true;
            problem = "bad dword";
            return false;
        }
        uint32_t type = kRegBinary;
        if (t.substr(0, 4) == "hex:") {
            t.remove_prefix(4);
        } else if (t.substr(0, 4) == "hex(") {
            // For "hex(7):61,00" close is 5, the type is the one character at 4, and removing 7
            // characters leaves "61,00".
            size_t close = t.find("):");
            if (close == std::string_view::npos || !ParseHex32(t.substr(4, close - 4), type)) {
                problem = "bad hex type";
                return false;
            }
            t.remove_prefix(close + 2);
        } else {
            problem = "unknown value type";
            return false;
        }
        // Continuation lines: a trailing "\" joins the next line.
        std::string joined;
        std::string_view part = TrimRight(t);
        std::string_view next;
        // Each turn adds the part without its backslash and reads on: "01,\" and then "  02" join
        // to "01,02".
        while (!part.empty() && part.back() == '\\') {
            joined.append(part.substr(0, part.size() - 1));
            if (!NextLine(next)) break;
            part = TrimRight(TrimLeft(next));
        }
        // A part still ending in a backslash means the text ran out; its bytes were already added
        // in the loop.
        if (part.empty() || part.back() != '\\') joined.append(part);
        if (!ParseHexBytes(joined, v.bytes, problem)) return false;
        if (type == kRegDword) {
            if (v.bytes.size() != 4) {
                problem = "hex(4) value that is not four bytes";
                return false;
            }
            // Least significant byte first: 2c,01,00,00 gives 0x012c, which is 300, and is written
            // back as dword:0000012c.
            v.dword = uint32_t(v.bytes[0]) | uint32_t(v.bytes[1]) << 8 | uint32_t(v.bytes[2]) << 16 |
                      uint32_t(v.bytes[3]) << 24;
            v.bytes.clear();
        } else if (type == kRegSz) {
            problem = "hex(1) value; write texts as quoted strings";
            return false;
        }
        v.type = type;
        return true;
    }

    std::string_view text_;
    size_t pos_ = 0;
    int lineNo_ = 0;
    RegistryParse result_;
    std::u16string key_;
    std::u16string keyId_;                      // lower-cased key and a NUL, prefix of seen_
    std::unordered_set<std::u16string> seen_;   // values read so far, by key and lower-cased name
    bool haveKey_ = false;
    bool utf8Ok_ = true;
};

// Going byte by byte works because the four escaped characters are ASCII and cannot occur inside a
// multi-byte UTF-8 sequence.
void AppendEscaped(std::string& out, std::u16string_view text) {
    out += '"';
    for (char c : Utf16ToUtf8(text)) {
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '"': out += "\\\""; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        default: out += c;
        }
    }
    out += '"';
}

void AppendHex(std::string& out, const std::vector<uint8_t>& bytes, size_t column) {
    static const char kDigits[] = "0123456789abcdef";
    for (size_t i = 0; i < bytes.size(); ++i) {
        size_t width = i + 1 < bytes.size() ? 3 : 2;
        // A width of 3 counts the comma. From column 2 a line takes 25 bytes, 2 + 25 * 3 = 77, and
        // the backslash makes it 78. The first byte stays on the name's line however long that is.
        if (i > 0 && column + width > 77) {
            out += "\\\n  ";
            column = 2;
        }
        out += kDigits[bytes[i] >> 4];
        out += kDigits[bytes[i] & 15];
        if (i + 1 < bytes.size()) out += ',';
        column += width;
    }
}

}  // namespace

RegistryParse ParseRegistryText(std::string_view text) { return Parser(text).Run(); }

std::string RegistryToText(const Registry& registry) {
    std::string out = "REGEDIT4\n\n";
    for (const RegKey& key : registry.Keys()) {
        // A key without values gets its line too, so it still exists after the next read.
        out += '[';
        out += Utf16ToUtf8(key.path);
        out += "]\n";
        for (const RegValue& v : key.values) {
            size_t lineStart = out.size();
            if (v.name.empty()) {
                out += '@';
            } else {
                AppendEscaped(out, v.name);
            }
            out += '=';
            if (v.type == kRegSz) {
                AppendEscaped(out, v.text);
            } else if (v.type == kRegDword) {
                char buf[16];
                std::snprintf(buf, sizeof buf, "dword:%08x", v.dword);
                out += buf;
            } else {
                // A type this code does not know keeps its number in the prefix, such as hex(7):,
                // followed by its raw bytes.
                if (v.type == kRegBinary) {
                    out += "hex:";
                } else {
                    char buf[24];
                    std::snprintf(buf, sizeof buf, "hex(%x):", v.type);
                    out += buf;
                }
                AppendHex(out, v.bytes, out.size() - lineStart);
            }
            out += '\n';
        }
        out += '\n';
    }
    return out;
}

}  // namespace tl
