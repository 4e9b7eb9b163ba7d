// The player program as shipped: cadenzo with liborrindec.so beside it in the build's bin folder,
// playing WMA files in the headless mode.
#include <algorithm>
#include <regex>

#include "tests/shell/RunPlayer.h"
#include "tests/wma/OrrindecTestSupport.h"

namespace tl::test {
namespace {

// Runs the player program on WMA files and judges it by the lines it prints and its exit status.
// Each test copies ffmpeg-made fixtures into its own music folder, hands paths to Run, then
// searches the captured lines with Has and Duration. Both compare whole lines, so a change in the
// player's wording fails these tests.
class OrrindecHeadless : public ::testing::Test {
protected:
    RunResult Run(std::vector<std::string> files) {
        RunOptions o;
        o.args = {"--no-window", "--audio=null"};
        o.args.insert(o.args.end(), files.begin(), files.end());
        o.home = home.path();
        return RunPlayer(o);
    }
    static bool Has(const RunResult& r, const std::string& line) {
        return std::find(r.lines.begin(), r.lines.end(), line) != r.lines.end();
    }
    // The duration field of the Format line that follows "Track n: name"; -1 when missing.
    static int Duration(const RunResult& r, const std::string& track) {
        auto it = std::find(r.lines.begin(), r.lines.end(), track);
        // The end check comes before the increment, so a missing track line never steps past the
        // end. The format must be on the very next line.
        if (it == r.lines.end() || ++it == r.lines.end()) return -1;
        std::smatch m;
        // Only the last field varies: "Format: 0 0 2 44100 128 1000" gives 1000, while any other
        // channel count, rate or bitrate gives -1, which is outside every tolerance below.
        static const std::regex format(R"(Format: 0 0 2 44100 128 (\d+))");
        return std::regex_match(*it, m, format) ? std::stoi(m[1]) : -1;
    }
    TempDir home{"home"};
    TempDir music{"music"};
};

TEST_F(OrrindecHeadless, PlaysWmaFilesOneAfterTheOther) {
    const std::string one = music.Path("one.wma");
    const std::string two = music.Path("two.WMA");
    std::filesystem::copy_file(MakeWma("long.wma", "wmav2", 2.0), one);
    std::filesystem::copy_file(MakeWma("short.wma", "wmav1", 1.0), two);
    // Taken after the fixtures are made, so encoding time does not count as playing time.
    const auto begin = Clock::now();
    const RunResult r = Run({one, two});
    ASSERT_FALSE(r.timedOut) << r.errors;
    EXPECT_EQ(r.status, 0) << r.errors;
    EXPECT_NEAR(Duration(r, "Track 1: one"), 2000, 150) << r.errors;
    EXPECT_NEAR(Duration(r, "Track 2: two"), 1000, 150) << r.errors;
    EXPECT_EQ(std::count(r.lines.begin(), r.lines.end(), "State: Playing"), 2);
    EXPECT_FALSE(Has(r, "State: Stopped (error)"));
    // The sound is the plug-in's own, in real time: the run lasts as long as both files.
    EXPECT_GT(Seconds(Clock::now() - begin), 2.5);
}

TEST_F(OrrindecHeadless, AFolderBringsInItsWmaFiles) {
    std::filesystem::create_directories(music.Path("album"));
    std::filesystem::copy_file(MakeWma("short.wma", "wmav1", 1.0), music.Path("album/a.wma"));
    std::filesystem::copy_file(MakeWma("short.wma", "wmav1", 1.0), music.Path("album/b.Wma"));
    // Sorted by name it would come third, hence the check for "Track 3: c" below.
    music.File("album/c.txt", "not music");
    const RunResult r = Run({music.Path("album")});
    ASSERT_FALSE(r.timedOut) << r.errors;
    EXPECT_EQ(r.status, 0) << r.errors;
    EXPECT_TRUE(Has(r, "Track 1: a")) << r.errors;
    EXPECT_TRUE(Has(r, "Track 2: b")) << r.errors;
    EXPECT_FALSE(Has(r, "Track 3: c"));
}

TEST_F(OrrindecHeadless, ABrokenWmaFileIsReportedAndTheNextOnePlays) {
    // The extension is right and only the content is bad, so the name alone cannot get it turned
    // away.
    const std::string broken = music.File("broken.wma", std::string(20000, '\x5a'));
    const std::string good = music.Path("good.wma");
    std::filesystem::copy_file(MakeWma("short.wma", "wmav1", 1.0), good);
    const RunResult r = Run({broken, good});
    ASSERT_FALSE(r.timedOut) << r.errors;
    EXPECT_TRUE(Has(r, "State: Stopped (error)")) << r.errors;
    // The good file keeps number 2 although the first one failed.
    EXPECT_NEAR(Duration(r, "Track 2: good"), 1000, 150) << r.errors;
    EXPECT_EQ(r.status, 0) << "the good file played to its end";
}

}  // namespace
}  // namespace tl::test
