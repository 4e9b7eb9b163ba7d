// Adding a large folder tree: AddFolder over 10,000 MP3 files with ID3v1 tags in 100 folders,
// through the real engine's tag reading, next to a bare walk that only opens each file and reads
// its last 128 bytes. Prints both times and their ratio (the goal is at most 2).
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/PlayerEngine.h"
#include "lyrics/LyricsDocument.h"
#include "platform/AudioDevice.h"
#include "platform/Text.h"
#include "playlist/Playlist.h"
#include "settings/SettingsStore.h"
#include "shell/DocumentLyrics.h"
#include "shell/EnginePlayback.h"
#include "sources/Formats.h"

namespace {

constexpr int kFolders = 100;
constexpr int kFilesPerFolder = 100;

// Twelve MPEG-1 Layer III frames (128 kbit/s, 44.1 kHz, 417 bytes each: longer than what the
// content probe reads) and an ID3v1 tag.
std::string Mp3Bytes(int folder, int file) {
    std::string b;
    for (int f = 0; f < 12; ++f) {
        std::string frame(417, '\0');
        frame[0] = '\xFF';
        frame[1] = '\xFB';
        frame[2] = '\x90';
        frame[3] = '\x00';
        b += frame;
    }
    char tag[128] = {};
    std::memcpy(tag, "TAG", 3);
    std::snprintf(tag + 3, 30, "Song %d", file);
    std::snprintf(tag + 33, 30, "Artist %d", folder);
    std::snprintf(tag + 63, 30, "Album %d", folder);
    std::memcpy(tag + 93, "2001", 4);
    tag[127] = 17;
    b.append(tag, 128);
    return b;
}

void MakeTree(const std::string& root) {
    for (int d = 0; d < kFolders; ++d) {
        std::string dir = root + "/folder" + std::to_string(d);
        std::filesystem::create_directories(dir);
        for (int f = 0; f < kFilesPerFolder; ++f) {
            char name[32];
            std::snprintf(name, sizeof name, "/track%03d.mp3", f);
            std::ofstream(dir + name, std::ios::binary) << Mp3Bytes(d, f);
        }
    }
}

// The floor: list every folder and read the last 128 bytes of every file.
size_t BareWalk(const std::string& dir) {
    size_t tags = 0;
    DIR* d = opendir(dir.c_str());
    if (!d) return 0;
    while (dirent* e = readdir(d)) {
        if (e->d_name[0] == '.') continue;
        std::string path = dir + "/" + e->d_name;
        if (e->d_type == DT_DIR) {
            tags += BareWalk(path);
            continue;
        }
        int fd = open(path.c_str(), O_RDONLY);
        if (fd < 0) continue;
        char buf[128];
        off_t size = lseek(fd, 0, SEEK_END);
        if (size >= 128 && pread(fd, buf, 128, size - 128) == 128 && std::memcmp(buf, "TAG", 3) == 0) ++tags;
        close(fd);
    }
    closedir(d);
    return tags;
}

template <class F>
double Seconds(F&& f) {
    auto t0 = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

}  // namespace

int main() {
    char tmpl[] = "/tmp/tl-addfolder-XXXXXX";
    const std::string root = mkdtemp(tmpl);
    MakeTree(root);

    tl::AudioDeviceChoice nullDevice;
    nullDevice.kind = tl::AudioDeviceChoice::Null;
    tl::PlayerEngine engine(tl::BuiltInFormats(), [nullDevice] { return tl::MakeAudioDevice(nullDevice); });
    tl::QueueMessageSink sink;
    engine.SetNotifyWindow(&sink);
    tl::SettingsStore settings;
    settings.searchSubFolders = 1;
    tl::LyricsDocument document;
    tl::EnginePlayback playback(engine, sink, settings);
    tl::DocumentLyrics lyrics(document, settings);

    size_t walked = BareWalk(root);   // warms the page cache for both
    double best = 1e9, bestWalk = 1e9;
    int added = 0;
    for (int round = 0; round < 3; ++round) {
        tl::Playlist list(playback, lyrics, settings);
        best = std::min(best, Seconds([&] { list.AddFolder(tl::PathFromNative(root)); }));
        added = list.Count();
        bestWalk = std::min(bestWalk, Seconds([&] { walked = BareWalk(root); }));
        list.DeleteAllEntries();
    }
    // Where the time goes: the engine's tag reading alone, over the same files.
    std::vector<std::u16string> paths;
    for (int d = 0; d < kFolders; ++d)
        for (int f = 0; f < kFilesPerFolder; ++f) {
            char name[64];
            std::snprintf(name, sizeof name, "/folder%d/track%03d.mp3", d, f);
            paths.push_back(tl::PathFromNative(root + name));
        }
    double bestTags = 1e9;
    for (int round = 0; round < 3; ++round)
        bestTags = std::min(bestTags, Seconds([&] {
            tl::TrackTagInfo tags;
            for (const auto& p : paths) engine.ReadFileTags(p, tags);
        }));
    std::printf("AddFolder: %d entries in %.1f ms (of which ReadFileTags %.1f ms); bare walk: %zu tags in %.1f ms\n",
                added, best * 1000, bestTags * 1000, walked, bestWalk * 1000);
    std::printf("ratio %.2f (goal <= 2)\n", best / bestWalk);
    std::filesystem::remove_all(root);
    return added == kFolders * kFilesPerFolder && walked == static_cast<size_t>(added) ? 0 : 1;
}
