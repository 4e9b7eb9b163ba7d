// The headless player end to end on Ogg Vorbis files: a folder of them is found, each track's line
// shows the artist and title from its comments, and every sample reaches the WAV file device.
#include <gtest/gtest.h>

#include <filesystem>

#include "../shell/RunPlayer.h"
#include "OggTestUtil.h"

namespace tl {
namespace {

using test::RunOptions;
using test::RunPlayer;

std::string Dump(const test::RunResult& r) {
    std::string s = "status " + std::to_string(r.status) + (r.timedOut ? " (timed out)" : "") + "\n";
    for (const auto& l : r.lines) s += "  " + l + "\n";
    return s + "stderr: " + r.errors;
}

TEST(OggHeadless, FolderOfOggFilesPlaysWithTags) {
    const test::TempDir tmp("ogg-headless");
    const std::string music = tmp.Dir("music");
    const std::string home = tmp.Dir("home");
    const std::string out = tmp.Path("out.wav");
    oggtest::EncodeSpec a;
    a.seconds = 0.5;
    a.oggenc = "-a 'Band One' -t 'First Song' -N 1 -b 96";
    const std::string first = oggtest::Encode(tmp, "music/01 a.ogg", a);
    oggtest::EncodeSpec b;
    b.seconds = 0.4;
    b.oggenc = "-t 'Untitled Artist' -N 2";
    const std::string second = oggtest::Encode(tmp, "music/02 b.ogg", b);
    std::filesystem::remove(music + "/01 a.ogg.src.wav");
    std::filesystem::remove(music + "/02 b.ogg.src.wav");

    RunOptions o;
    o.args = {"--no-window", "--audio=wav:" + out + ",fast", music};
    o.home = home;
    const test::RunResult r = RunPlayer(o);
    ASSERT_EQ(r.status, 0) << Dump(r);
    auto has = [&](const std::string& line) { return std::find(r.lines.begin(), r.lines.end(), line) != r.lines.end(); };
    EXPECT_TRUE(has("Track 1: Band One - First Song")) << Dump(r);
    EXPECT_TRUE(has("Track 2: Untitled Artist")) << Dump(r);
    EXPECT_TRUE(has("Format: 0 0 2 44100 96 500")) << Dump(r);
    const size_t frames = (oggtest::TremorDecode(first).size() + oggtest::TremorDecode(second).size()) / 2;
    EXPECT_EQ(std::filesystem::file_size(out), 44 + frames * 4);
}

}  // namespace
}  // namespace tl
