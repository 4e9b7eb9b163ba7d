/*
 * Turns the bytes of a lyrics file into UTF-16 lines. The reader picks its charset and mode once,
 * in the constructor, and each ReadLine then moves one shared position forward. The read that
 * meets the end sets a flag, after which calls return empty lines.
 */
#include "lyrics/LyricsLines.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tl {

bool ReadLyricsFile(const std::u16string& path, std::string& out, size_t maxBytes) {
    out.clear();
    if (path.empty()) return false;
    // Non-blocking open: a FIFO with a lyrics name must not hang the player.
    int fd = ::open(PathToNative(path).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return false;
    }
    char buf[65536];
    while (out.size() < maxBytes) {
        size_t want = maxBytes - out.size();
        if (want > sizeof buf) want = sizeof buf;
        ssize_t r = ::read(fd, buf, want);
        if (r < 0 && errno == EINTR) continue;
        // Bytes gathered before an error are kept and the function still returns true.
        if (r <= 0) break;  // a read error ends the file where it is
        out.append(buf, static_cast<size_t>(r));
    }
    ::close(fd);
    return true;
}

// Candidates are tested by building a decoder. The final "UTF-8" is returned without that test.
std::string LyricsCharset(uint32_t codePage) {
    std::string cs = CodePageCharset(codePage);
    if (CharsetDecoder(cs).Valid()) return cs;
    cs = SystemCharset();
    if (CharsetDecoder(cs).Valid()) return cs;
    return "UTF-8";
}

namespace {

// The FF FE mark is tested first, so it wins over whatever code page was requested.
std::string_view ChooseStart(std::string_view bytes, bool& unicode, const std::string& charset) {
    if (bytes.size() >= 2 && static_cast<uint8_t>(bytes[0]) == 0xFF && static_cast<uint8_t>(bytes[1]) == 0xFE) {
        unicode = true;
        return bytes.substr(2);
    }
    unicode = false;
    // A UTF-8 mark would otherwise become an invisible first character of the first line.
    if (IsUtf8Charset(charset) && bytes.substr(0, 3) == "\xEF\xBB\xBF") return bytes.substr(3);
    return bytes;
}

}  // namespace

LyricsLineReader::LyricsLineReader(std::string_view fileBytes, uint32_t codePage)
    : charset_(LyricsCharset(codePage)), decoder_(charset_) {
    // Set in the body because ChooseStart needs charset_, which is declared after bytes_ and so is
    // constructed later.
    bytes_ = ChooseStart(fileBytes, unicode_, charset_);
}

std::u16string LyricsLineReader::ReadLine() {
    if (eof_) return {};
    return unicode_ ? ReadUnicode() : ReadMultiByte();
}

std::u16string LyricsLineReader::ReadUnicode() {
    std::u16string line;
    bool cut = false;
    for (size_t n = 0; n < kMaxLineUnits; ++n) {
        // pos_ never passes the size, so this unsigned subtraction cannot wrap.
        if (bytes_.size() - pos_ < 2) {  // a lone last byte is no character
            eof_ = true;
            break;
        }
        char16_t c = static_cast<char16_t>(static_cast<uint8_t>(bytes_[pos_]) |
                                           (static_cast<uint8_t>(bytes_[pos_ + 1]) << 8));
        pos_ += 2;
        // Units after a NUL are still consumed, so the next read begins after the line feed.
        if (c == 0) cut = true;
        if (!cut) line += c;
        if (c == u'\n') break;
    }
    return line;
}

std::u16string LyricsLineReader::ReadMultiByte() {
    const size_t begin = pos_;
    size_t end = begin;
    while (end - begin < kMaxLineUnits) {
        // With "a\nb", the first read stops at the line feed and the second returns "b" and sets
        // eof_.
        if (end == bytes_.size()) {
            eof_ = true;
            break;
        }
        if (bytes_[end++] == '\n') break;
    }
    pos_ = end;
    std::string_view piece = bytes_.substr(begin, end - begin);
    if (size_t nul = piece.find('\0'); nul != std::string_view::npos) piece = piece.substr(0, nul);
    std::u16string line = decoder_.Decode(piece);
    if (line.size() > kMaxLineUnits) line.resize(kMaxLineUnits);
    return line;
}

}  // namespace tl
