// The command-list frame a second start sends: what it writes, and what the reader takes or
// refuses from bytes that may come from anywhere.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "playlist/Playlist.h"
#include "shell/CommandListMessage.h"

namespace tl {
namespace {

using Bytes = std::vector<uint8_t>;

Bytes Frame(uint32_t tag, uint32_t length, std::u16string_view payload) {
    Bytes out;
    for (int s = 0; s < 32; s += 8) out.push_back(static_cast<uint8_t>(tag >> s));
    for (int s = 0; s < 32; s += 8) out.push_back(static_cast<uint8_t>(length >> s));
    for (char16_t c : payload) {
        out.push_back(static_cast<uint8_t>(c & 0xFF));
        out.push_back(static_cast<uint8_t>(c >> 8));
    }
    return out;
}

TEST(CommandListMessage, WritesTheTaggedDoubleNulList) {
    const Bytes frame = EncodeCommandList({u"/a b/1.mp3", u"/c"});
    const std::u16string payload(u"/a b/1.mp3\0/c\0\0", 15);
    EXPECT_EQ(frame, Frame(563, 30, payload));
}

TEST(CommandListMessage, AnEmptyListIsTwoNuls) {
    EXPECT_EQ(EncodeCommandList({}), Frame(563, 4, std::u16string(2, u'\0')));
    // An empty string would end the list for the reader: it is left out, not sent.
    EXPECT_EQ(EncodeCommandList({u""}), Frame(563, 4, std::u16string(2, u'\0')));
    const CommandListFrame none = DecodeCommandList(EncodeCommandList({}));
    EXPECT_EQ(none.status, CommandListStatus::Complete);
    EXPECT_TRUE(none.paths.empty());
    const CommandListFrame f = DecodeCommandList(EncodeCommandList({u"/x", u"", u"/y"}));
    EXPECT_EQ(f.paths, (std::vector<std::u16string>{u"/x", u"/y"}));
}

TEST(CommandListMessage, NamesSurviveTheRoundTripUnchanged) {
    const std::vector<std::u16string> paths = {
        u"/music/with space.mp3",
        u"/music/\"quoted\"  double  spaces.ogg",
        u"/music/\u00e9t\u00e9 \u6f22\u5b57 \U0001F3B5.wav",
        std::u16string(u"/music/raw\xDCFF\xDC80.mp3"),   // undecodable file-name bytes
        u"http://radio.example/stream?a=1&b=2",
    };
    const Bytes frame = EncodeCommandList(paths);
    const CommandListFrame f = DecodeCommandList(frame);
    ASSERT_EQ(f.status, CommandListStatus::Complete);
    EXPECT_EQ(f.frameBytes, frame.size());
    EXPECT_EQ(f.paths, paths);
    // The playlist's own reader of the payload agrees.
    std::u16string payload;
    for (size_t i = kCommandListHeaderBytes; i < frame.size(); i += 2)
        payload.push_back(static_cast<char16_t>(frame[i] | frame[i + 1] << 8));
    EXPECT_EQ(SplitCommandList(payload), paths);
}

TEST(CommandListMessage, EveryPrefixWaitsForMore) {
    const Bytes frame = EncodeCommandList({u"/one", u"/two"});
    for (size_t n = 0; n < frame.size(); ++n) {
        const CommandListFrame f = DecodeCommandList(std::span(frame.data(), n));
        EXPECT_EQ(f.status, CommandListStatus::Incomplete) << n << " bytes";
        EXPECT_TRUE(f.paths.empty());
    }
    // Bytes after the frame are not part of it.
    Bytes more = frame;
    more.insert(more.end(), {1, 2, 3});
    const CommandListFrame f = DecodeCommandList(more);
    EXPECT_EQ(f.status, CommandListStatus::Complete);
    EXPECT_EQ(f.frameBytes, frame.size());
}

TEST(CommandListMessage, RefusesWhatIsNotAGoodFrame) {
    struct Case {
        const char* what;
        Bytes bytes;
    };
    const std::u16string good(u"/a\0\0", 4);
    const Case cases[] = {
        {"another tag", Frame(564, 8, good)},
        {"another tag, seen from its first four bytes", Bytes{0x34, 0x02, 0x00, 0x01}},
        {"a payload over 1 MiB", Frame(563, kMaxCommandListBytes + 2, u"")},
        {"a length of 0xFFFFFFFF", Frame(563, 0xFFFFFFFFu, u"")},
        {"an odd length", Frame(563, 7, std::u16string(u"/a\0\0", 4))},
        {"too short for a double NUL", Frame(563, 2, std::u16string(1, u'\0'))},
        {"no closing NUL at all", Frame(563, 4, u"/a")},
        {"one closing NUL only", Frame(563, 6, std::u16string(u"/a\0", 3))},
        {"a single NUL list", Frame(563, 4, std::u16string(u"a\0", 2))},
    };
    for (const Case& c : cases) {
        const CommandListFrame f = DecodeCommandList(c.bytes);
        EXPECT_EQ(f.status, CommandListStatus::Refused) << c.what;
        EXPECT_TRUE(f.paths.empty()) << c.what;
    }
}

TEST(CommandListMessage, TheLimitIsOneMebibyteOfPayload) {
    // The largest list that fits: one string of (limit / 2 - 2) characters, its NUL and the last.
    const size_t most = kMaxCommandListBytes / 2 - 2;
    const std::u16string big(most, u'x');
    const Bytes frame = EncodeCommandList({big});
    ASSERT_EQ(frame.size(), kCommandListHeaderBytes + kMaxCommandListBytes);
    const CommandListFrame f = DecodeCommandList(frame);
    ASSERT_EQ(f.status, CommandListStatus::Complete);
    ASSERT_EQ(f.paths.size(), 1u);
    EXPECT_EQ(f.paths[0].size(), most);
    // One character more does not fit: nothing is sent rather than a cut list.
    EXPECT_TRUE(EncodeCommandList({big + u"y"}).empty());
    EXPECT_TRUE(EncodeCommandList({big, u"z"}).empty());
}

TEST(CommandListMessage, AnEmbeddedEmptyStringEndsTheList) {
    // What another sender might write: readers stop at the first empty string.
    const CommandListFrame f = DecodeCommandList(Frame(563, 16, std::u16string(u"/a\0\0/b\0\0", 8)));
    ASSERT_EQ(f.status, CommandListStatus::Complete);
    EXPECT_EQ(f.paths, std::vector<std::u16string>{u"/a"});
}

}  // namespace
}  // namespace tl
