// The player core's seams: the format table as the engine, the playlist and the associations see
// it; the engine's events, typed and decoded once; the command dispatcher; the registry file the
// core owns.
#include <cstdlib>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <vector>

#include <unistd.h>

#include "platform/AudioDevice.h"
#include "platform/Paths.h"
#include "platform/Text.h"
#include "settings/Registry.h"
#include "settings/RegistryFile.h"
#include "settings/UrlHistory.h"
#include "shell/Commands.h"
#include "shell/EngineEvents.h"
#include "shell/PlayerCore.h"
#include "sources/Formats.h"
#include "tests/settings/TempHome.h"

namespace tl {
namespace {

using namespace std::chrono_literals;

std::string Fixture(const char* name) { return std::string(TUNELUME_TEST_DATA) + "/mpeg/" + name; }

WaveOutput::DeviceFactory NullDevice() {
    return [] {
        AudioDeviceChoice c;
        c.kind = AudioDeviceChoice::Null;
        return MakeAudioDevice(c);
    };
}

void Put(std::vector<uint8_t>& b, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// A 16-bit mono PCM WAV file of the given length at 8000 Hz (a quiet square wave).
void WritePcmWav(const std::string& path, int ms) {
    const uint32_t frames = 8 * static_cast<uint32_t>(ms);
    std::vector<uint8_t> b;
    b.insert(b.end(), {'R', 'I', 'F', 'F'});
    Put(b, 36 + frames * 2, 4);
    b.insert(b.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    Put(b, 16, 4);
    Put(b, 1, 2);       // PCM
    Put(b, 1, 2);       // mono
    Put(b, 8000, 4);
    Put(b, 16000, 4);
    Put(b, 2, 2);
    Put(b, 16, 2);
    b.insert(b.end(), {'d', 'a', 't', 'a'});
    Put(b, frames * 2, 4);
    for (uint32_t i = 0; i < frames; ++i) Put(b, (i / 10) % 2 ? 3000 : static_cast<uint16_t>(-3000), 2);
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
}

class PlayerCoreTest : public ::testing::Test {
protected:
    std::string Path(const std::string& name) const { return home_.Dir() + "/" + name; }
    std::vector<std::u16string> Paths() {
        std::vector<std::u16string> out;
        for (int32_t i = 0; i < core_.List().Count(); ++i) out.push_back(core_.List().Entry(i)->path);
        return out;
    }
    // Waits for the next state change, handing the core every event on the way as a front end
    // does; the levels seen meanwhile are kept.
    std::optional<StateChanged> NextState(std::vector<Levels>* levels = nullptr) {
        const auto until = std::chrono::steady_clock::now() + 20s;
        while (std::chrono::steady_clock::now() < until) {
            auto e = core_.TakeEvent(100ms);
            if (!e) continue;
            if (auto* l = std::get_if<Levels>(&*e); l && levels) levels->push_back(*l);
            if (auto* s = std::get_if<StateChanged>(&*e)) {
                core_.HandleEvent(*e);
                return *s;
            }
        }
        return std::nullopt;
    }

    test::TempHome home_;
    PlayerCore core_{NullDevice()};
};

// --- the format table

TEST_F(PlayerCoreTest, EveryRowsExtensionsReachTheFolderWalkAndTheAssociations) {
    const FormatTable& table = BuiltInFormats();
    std::vector<std::u16string> created;
    std::vector<AudioType> expectedTypes;
    std::filesystem::create_directories(Path("music"));
    for (const SourceFormat& row : table.rows) {
        for (const FormatExtension& e : row.extensions) {
            // Upper case on disk: the walk compares without regard to case.
            std::string name = "track-" + Utf16ToUtf8(e.extension) + ".";
            for (char16_t c : e.extension) name += static_cast<char>(std::toupper(static_cast<int>(c)));
            std::ofstream(Path("music/" + name)) << "not audio";
            created.push_back(Utf8ToUtf16(Path("music/" + name)));
            expectedTypes.push_back({std::u16string(e.extension), std::string(e.mimeType)});
        }
    }
    std::ofstream(Path("music/notes.txt")) << "x";
    core_.List().AddFolder(Utf8ToUtf16(Path("music")));
    std::vector<std::u16string> added = Paths();
    std::sort(added.begin(), added.end());
    std::sort(created.begin(), created.end());
    EXPECT_EQ(added, created);

    // The associations name the same types, with the table's MIME names, then the playlists and
    // the plug-ins' own (built-in and repeated ones left out).
    const std::vector<AudioType> types = core_.AudioTypes();
    ASSERT_EQ(types.size(), expectedTypes.size());
    for (size_t i = 0; i < types.size(); ++i) {
        EXPECT_EQ(types[i].extension, expectedTypes[i].extension);
        EXPECT_EQ(types[i].mimeType, expectedTypes[i].mimeType);
    }
    core_.SetPluginExtensions({u"wma", u"MP3", u"", u"Ogg", u"WMA", u"flac"});
    std::vector<std::u16string> offered;
    for (const auto& t : core_.OfferedFileTypes()) offered.push_back(t.extension);
    EXPECT_EQ(offered, (std::vector<std::u16string>{u"rmp", u"mp3", u"mp2", u"mpa", u"ogg", u"wav", u"m3u", u"pls",
                                                    u"wma", u"flac"}));
    EXPECT_EQ(core_.List().PlayableExtensions(),
              (std::vector<std::u16string>{u"rmp", u"mp3", u"mp2", u"mpa", u"ogg", u"wav", u"wma", u"flac"}));
}

TEST_F(PlayerCoreTest, AssociationsUseTheTablesTypesAndTheCoresRegistryFile) {
    core_.LoadSettings();
    test::TempHome::WriteFile(home_.Dir() + "/config/mimeapps.list", "[Default Applications]\naudio/mpeg=other.desktop\n");
    Associations a = core_.FileAssociations();
    ASSERT_TRUE(a.Associate(u"mp3", kAudioClass, kAudioDescription, kFileTypeIcon));
    ASSERT_TRUE(a.Associate(u"ogg", kAudioClass, kAudioDescription, kFileTypeIcon));
    const std::string list = test::TempHome::ReadFile(home_.Dir() + "/config/mimeapps.list");
    EXPECT_NE(list.find("audio/mpeg=tunelume.desktop"), std::string::npos) << list;
    EXPECT_NE(list.find("audio/x-vorbis+ogg=tunelume.desktop"), std::string::npos) << list;
    // The backup is on disk at once, in the one registry file the core saves later.
    RegistryFile fresh;
    ASSERT_TRUE(fresh.Load());
    EXPECT_EQ(fresh.Data().GetString(u"HKEY_CLASSES_ROOT\\.mp3", u"Tunelume Backup"), u"other.desktop");
    EXPECT_EQ(core_.Registry().Data().GetString(u"HKEY_CLASSES_ROOT\\.mp3", u"Tunelume Backup"), u"other.desktop");
}

TEST_F(PlayerCoreTest, EachDecodableRowRecognisesItsFilesByContent) {
    // The file names lie on purpose: content decides, in table order.
    std::filesystem::create_directories(Path("in"));
    std::filesystem::copy_file(Fixture("id3v2.mp3"), Path("in/mpeg.wav"));
    WritePcmWav(Path("in/pcm.mp3"), 200);
    ASSERT_EQ(std::system(("oggenc -Q -o '" + Path("in/ogg.wav") + "' '" + Path("in/pcm.mp3") + "'").c_str()), 0);
    const std::map<SourceType, std::string> samples = {{kSourceMpeg, Path("in/mpeg.wav")},
                                                       {kSourceOgg, Path("in/ogg.wav")},
                                                       {kSourceWav, Path("in/pcm.mp3")}};
    for (const SourceFormat& row : BuiltInFormats().rows) {
        // Rows recognised by name only so far, and the stream, which opens addresses, not files.
        if (!row.make || !row.probe) continue;
        auto it = samples.find(row.type);
        ASSERT_NE(it, samples.end()) << "no sample file for source type " << row.type;
        core_.List().DeleteAllEntries();
        ASSERT_TRUE(core_.List().AddEntry(Utf8ToUtf16(it->second))) << it->second;
        ASSERT_EQ(core_.List().CurrentIndex(), 0) << it->second;
        const TrackFormatInfo f = core_.FormatInfo();
        if (row.type == kSourceMpeg) {
            EXPECT_EQ(f.version, 1);
            EXPECT_EQ(f.layer, 3);
            EXPECT_EQ(f.sampleRate, 44100);
            // The row's tag reader filled the entry when it was added.
            EXPECT_EQ(std::u16string(core_.List().Entry(0)->tags.title), u"Front Tagged");
        } else {
            EXPECT_EQ(f.version, 0);
            EXPECT_EQ(f.sampleRate, 8000);
            EXPECT_EQ(f.channels, 1);
            EXPECT_EQ(f.durationMs, 200);
        }
    }
    // Content no row accepts is added (it exists) but does not open.
    std::ofstream(Path("in/noise.mp3")) << std::string(5000, 'x');
    core_.List().DeleteAllEntries();
    ASSERT_TRUE(core_.List().AddEntry(Utf8ToUtf16(Path("in/noise.mp3"))));
    EXPECT_EQ(core_.FormatInfo().sampleRate, 0);
}

// --- typed events

TEST(EngineEvents, DecodedOnceWithTheTitleCopiedWhenPosted) {
    EngineEventQueue q;
    int wakeups = 0;
    q.SetWakeup([&] { ++wakeups; });
    char16_t buffer[kStreamTitleChars] = u"First title";
    q.Post(WM_PLAYER_STATE, kStopped, 1);
    q.Post(WM_PLAYER_LEVEL, 37, 81);
    q.Post(WM_STREAM_TITLE, reinterpret_cast<uintptr_t>(buffer), 0);
    // The engine reuses its buffer for the next title before the first was read.
    std::memcpy(buffer, u"Second", sizeof(u"Second"));
    q.Post(WM_STREAM_TITLE, reinterpret_cast<uintptr_t>(buffer), 0);
    q.Post(WM_PLAYER_STATE, kPlaying, 0);
    q.Post(0x1234, 1, 2);                // not an engine message
    q.Post(WM_STREAM_TITLE, 0, 0);       // no title
    EXPECT_EQ(q.Size(), 5u);
    EXPECT_EQ(wakeups, 5);

    auto e = q.TryTake();
    ASSERT_TRUE(e && std::holds_alternative<StateChanged>(*e));
    EXPECT_EQ(std::get<StateChanged>(*e).state, kStopped);
    EXPECT_TRUE(std::get<StateChanged>(*e).error);
    e = q.TryTake();
    ASSERT_TRUE(e && std::holds_alternative<Levels>(*e));
    EXPECT_EQ(std::get<Levels>(*e).left, 37);
    EXPECT_EQ(std::get<Levels>(*e).right, 81);
    e = q.TryTake();
    ASSERT_TRUE(e && std::holds_alternative<StreamTitle>(*e));
    EXPECT_EQ(std::get<StreamTitle>(*e).title, u"First title");
    e = q.TryTake();
    ASSERT_TRUE(e && std::holds_alternative<StreamTitle>(*e));
    EXPECT_EQ(std::get<StreamTitle>(*e).title, u"Second");
    e = q.TryTake();
    ASSERT_TRUE(e && std::holds_alternative<StateChanged>(*e));
    EXPECT_EQ(std::get<StateChanged>(*e).state, kPlaying);
    EXPECT_FALSE(std::get<StateChanged>(*e).error);
    EXPECT_FALSE(q.TryTake());
    EXPECT_FALSE(q.Take(1ms));
}

TEST(EngineEvents, RemovingPendingStatesKeepsTheOtherEventsInOrder) {
    EngineEventQueue q;
    char16_t unterminated[kStreamTitleChars + 40];
    std::fill(std::begin(unterminated), std::end(unterminated), u'a');
    q.Post(WM_PLAYER_STATE, kPlaying, 0);
    q.Post(WM_PLAYER_LEVEL, 1, 2);
    q.Post(WM_STREAM_TITLE, reinterpret_cast<uintptr_t>(unterminated), 0);
    q.Post(WM_PLAYER_STATE, kStopped, 0);
    q.RemovePending(WM_PLAYER_STATE);
    ASSERT_EQ(q.Size(), 2u);
    EXPECT_TRUE(std::holds_alternative<Levels>(*q.TryTake()));
    // A title without its terminator is cut where the engine's buffer ends.
    EXPECT_EQ(std::get<StreamTitle>(*q.TryTake()).title.size(), kStreamTitleChars - 1);
}

TEST_F(PlayerCoreTest, APlaybackArrivesAsTypedEventsAndAStopDropsThePendingStates) {
    WritePcmWav(Path("a.wav"), 300);
    WritePcmWav(Path("b.wav"), 300);
    ASSERT_TRUE(core_.List().AddEntry(Utf8ToUtf16(Path("a.wav"))));
    ASSERT_TRUE(core_.List().AddEntry(Utf8ToUtf16(Path("b.wav"))));
    ASSERT_TRUE(core_.ExecuteCommand(kCmdPlayPause, 0));
    EXPECT_TRUE(core_.Running());
    std::vector<Levels> levels;
    auto s = NextState(&levels);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->state, kPreparing);
    s = NextState(&levels);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->state, kPlaying);
    s = NextState(&levels);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->state, kStopped);
    EXPECT_FALSE(s->error);
    ASSERT_FALSE(levels.empty());
    EXPECT_EQ(levels.back().left, 0);   // the last level of a playback is silence
    EXPECT_EQ(levels.back().right, 0);
    // The core moved the playlist on to the second entry, which now plays.
    EXPECT_EQ(core_.List().CurrentIndex(), 1);
    s = NextState();
    ASSERT_TRUE(s);
    EXPECT_EQ(s->state, kPreparing);
    s = NextState();
    ASSERT_TRUE(s);
    EXPECT_EQ(s->state, kPlaying);

    // A stop the player orders leaves no state event behind to be taken for a finished track.
    ASSERT_TRUE(core_.ExecuteCommand(kCmdStop));
    EXPECT_FALSE(core_.Running());
    EXPECT_EQ(core_.State(), kStopped);
    while (auto e = core_.TakeEvent(0ms)) EXPECT_FALSE(std::holds_alternative<StateChanged>(*e));
    EXPECT_EQ(core_.List().CurrentIndex(), 1);
}

// --- commands

TEST(Commands, VolumeStepsAndClampsEachChannel) {
    struct Case {
        uint32_t channel;
        uint32_t up;
        uint32_t down;
    };
    const Case cases[] = {
        {0, 1311, 0},           {1309, 2620, 0},       {1310, 2621, 0},      {1311, 2622, 1},
        {32768, 34079, 31458},  {64223, 65534, 62913}, {64224, 65535, 62914}, {65535, 65535, 64225},
    };
    for (const Case& c : cases) {
        const uint32_t both = c.channel << 16 | c.channel;
        EXPECT_EQ(StepVolume(both, true), c.up << 16 | c.up) << c.channel;
        EXPECT_EQ(StepVolume(both, false), c.down << 16 | c.down) << c.channel;
        // The two channels step on their own.
        EXPECT_EQ(StepVolume(c.channel << 16 | 1309u, true), c.up << 16 | 2620u) << c.channel;
        EXPECT_EQ(StepVolume(c.channel << 16 | 64224u, false), c.down << 16 | 62914u) << c.channel;
    }
}

TEST_F(PlayerCoreTest, VolumeCommandsReachTheDeviceAndTheSavedSettings) {
    core_.LoadSettings();
    ASSERT_EQ(core_.Volume(), 0xFFFFFFFFu);
    EXPECT_TRUE(core_.ExecuteCommand(kCmdVolumeUp));
    EXPECT_EQ(core_.Volume(), 0xFFFFFFFFu);
    EXPECT_TRUE(core_.ExecuteCommand(kCmdVolumeDown));
    EXPECT_TRUE(core_.ExecuteCommand(kCmdVolumeDown));
    EXPECT_EQ(core_.Volume(), 62915u << 16 | 62915u);
    for (int i = 0; i < 60; ++i) core_.ExecuteCommand(kCmdVolumeDown);
    EXPECT_EQ(core_.Volume(), 0u);

    ASSERT_TRUE(core_.SaveSettingsNow());
    RegistryFile fresh;
    ASSERT_TRUE(fresh.Load());
    EXPECT_EQ(fresh.Data().GetDword(kMainKey, u"Volume"), 0u);
}

TEST_F(PlayerCoreTest, BookmarkCommandsReplaceThePlaylistWithoutPlaying) {
    WritePcmWav(Path("music/one.wav"), 100);
    WritePcmWav(Path("music/two.wav"), 100);
    WritePcmWav(Path("music/three.wav"), 100);
    test::TempHome::WriteFile(Path("lists/mix.m3u"), "../music/one.wav\n../music/two.wav\n");
    core_.Settings().bookmarks.Set(0, Utf8ToUtf16(Path("music/three.wav")));
    core_.Settings().bookmarks.Set(2, Utf8ToUtf16(Path("lists/mix.m3u")));
    ASSERT_TRUE(core_.List().AddEntry(Utf8ToUtf16(Path("music/one.wav"))));

    EXPECT_TRUE(core_.ExecuteCommand(kCmdBookmarkFirst + 2));
    EXPECT_EQ(Paths(), (std::vector<std::u16string>{Utf8ToUtf16(Path("lists/../music/one.wav")),
                                                    Utf8ToUtf16(Path("lists/../music/two.wav"))}));
    EXPECT_EQ(core_.List().CurrentIndex(), 0);
    EXPECT_EQ(core_.State(), kStopped);
    EXPECT_FALSE(core_.Running());

    EXPECT_TRUE(core_.ExecuteCommand(kCmdBookmarkFirst));
    EXPECT_EQ(Paths(), (std::vector<std::u16string>{Utf8ToUtf16(Path("music/three.wav"))}));
    EXPECT_EQ(core_.FormatInfo().sampleRate, 8000);   // opened, not playing
    EXPECT_EQ(core_.State(), kStopped);

    // An empty slot leaves the playlist alone; ids past the eighth slot are not bookmarks.
    EXPECT_TRUE(core_.ExecuteCommand(kCmdBookmarkLast));
    EXPECT_EQ(core_.List().Count(), 1);
    EXPECT_FALSE(core_.ExecuteCommand(kCmdBookmarkLast + 1));
    EXPECT_EQ(core_.List().Count(), 1);
}

// --- the registry file

TEST_F(PlayerCoreTest, TypedUrlsAndSaveNowWriteThroughTheOneRegistryFile) {
    core_.LoadSettings();
    EXPECT_EQ(core_.AcceptTypedUrl(u"radio.example/live"), u"http://radio.example/live");
    EXPECT_FALSE(core_.AcceptTypedUrl(u""));
    {
        RegistryFile fresh;
        ASSERT_TRUE(fresh.Load());
        EXPECT_EQ(ReadUrlHistory(fresh.Data()), (std::vector<std::u16string>{u"http://radio.example/live"}));
    }
    core_.Settings().repeat = kRepeatAll;
    ASSERT_TRUE(core_.SaveSettingsNow());
    RegistryFile fresh;
    ASSERT_TRUE(fresh.Load());
    EXPECT_EQ(fresh.Data().GetDword(kMainKey, u"Repeat"), 1u);
    // The history written earlier is still there: both went through the same file.
    EXPECT_EQ(ReadUrlHistory(fresh.Data()), (std::vector<std::u16string>{u"http://radio.example/live"}));
}

// --- the exit step and the default playlist

TEST_F(PlayerCoreTest, ExitKeepsADefaultPlaylistThatCouldNotBeReadButSavesOnRequest) {
    core_.LoadSettings();
    const std::string listPath = Utf16ToUtf8(DefaultPlaylistPath());
    // Larger than the reader accepts: it exists, but nothing of it was read.
    test::TempHome::WriteFile(listPath, "#EXTM3U\n/music/a.mp3\n");
    ASSERT_EQ(truncate(listPath.c_str(), 32 << 20), 0);
    WritePcmWav(Path("music/one.wav"), 100);
    core_.Start({});
    ASSERT_TRUE(core_.List().AddEntry(Utf8ToUtf16(Path("music/one.wav"))));
    core_.Exit({});
    EXPECT_EQ(std::filesystem::file_size(listPath), 32u << 20);
    EXPECT_EQ(test::TempHome::ReadFile(listPath).substr(0, 8), "#EXTM3U\n");
    // A save the user asks for still writes there.
    EXPECT_TRUE(core_.List().SavePlaylist(DefaultPlaylistPath()));
    EXPECT_LT(std::filesystem::file_size(listPath), 4096u);
}

TEST_F(PlayerCoreTest, ExitWritesTheDefaultPlaylistItStartedFrom) {
    core_.LoadSettings();
    WritePcmWav(Path("music/one.wav"), 100);
    core_.Start({});
    ASSERT_TRUE(core_.List().AddEntry(Utf8ToUtf16(Path("music/one.wav"))));
    core_.Exit({});
    EXPECT_NE(test::TempHome::ReadFile(Utf16ToUtf8(DefaultPlaylistPath())).find("one.wav"), std::string::npos);
}

}  // namespace
}  // namespace tl
