// The player program with a decoder plug-in beside it: a copy of cadenzo in a folder of its own
// finds the plug-in there (the production rule, no test switch), plays through it, lists its
// files when a folder is added and reports a file the plug-in cannot open.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "tests/plugins/PluginFolder.h"
#include "tests/shell/RunPlayer.h"

namespace tl::test {
namespace {

class PluginHeadless : public ::testing::Test {
protected:
    void SetUp() override {
        namespace fs = std::filesystem;
        program = folder.path() + "/cadenzo";
        fs::copy_file(CADENZO_BIN, program);
        fs::permissions(program, fs::perms::owner_all);
    }
    RunResult Run(std::vector<std::string> args) {
        RunOptions o;
        o.args = {"--no-window", "--audio=null"};
        o.args.insert(o.args.end(), args.begin(), args.end());
        o.home = home.path();
        o.binary = program;
        return RunPlayer(o);
    }
    static bool Has(const RunResult& r, const std::string& line) {
        return std::find(r.lines.begin(), r.lines.end(), line) != r.lines.end();
    }

    PluginFolder folder;
    TempDir home{"home"};
    TempDir music{"music"};
    std::string program;
};

TEST_F(PluginHeadless, PlaysAFileThroughThePluginBesideTheProgram) {
    folder.Add("tlt", "good", "ext=tlt|Test files\nchannels=2\nrate=22050\nkbps=96\nduration=700\n");
    const std::string song = music.File("song.tlt");
    const RunResult r = Run({song});
    ASSERT_FALSE(r.timedOut) << r.errors;
    EXPECT_EQ(r.status, 0) << r.errors;
    EXPECT_TRUE(Has(r, "Format: 0 0 2 22050 96 700"));
    EXPECT_TRUE(Has(r, "State: Playing"));
    EXPECT_TRUE(Has(r, "State: Stopped"));
    EXPECT_EQ(folder.Count("tlt", "start"), 1);
    EXPECT_EQ(folder.Count("tlt", "shutdown"), 1);
}

TEST_F(PluginHeadless, AFolderBringsInThePluginsFileTypes) {
    folder.Add("tlt", "good", "ext=TLT|Test files\nduration=200\n");
    music.File("album/one.tlt");
    music.File("album/two.TlT");
    music.File("album/skip.txt");
    const RunResult r = Run({music.Path("album")});
    ASSERT_FALSE(r.timedOut) << r.errors;
    EXPECT_EQ(r.status, 0) << r.errors;
    // Both files, whatever the case of their extension; the text file is left out.
    EXPECT_TRUE(Has(r, "Track 1: one")) << r.lines.size();
    EXPECT_TRUE(Has(r, "Track 2: two")) << r.lines.size();
    EXPECT_FALSE(Has(r, "Track 3: skip"));
    EXPECT_EQ(folder.Count("tlt", "start"), 2);
}

TEST_F(PluginHeadless, AFileThePluginCannotOpenIsReportedAndSkipped) {
    folder.Add("tlt", "good", "ext=tlt|Test files\naccept=good.tlt\n");
    const std::string bad = music.File("bad.tlt");
    const RunResult r = Run({bad});
    ASSERT_FALSE(r.timedOut) << r.errors;
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.errors.find("cannot play"), std::string::npos) << r.errors;
    EXPECT_NE(r.errors.find("bad.tlt"), std::string::npos) << r.errors;
    EXPECT_GE(folder.Count("tlt", "open "), 1);
    EXPECT_EQ(folder.Count("tlt", "start"), 0);
}

}  // namespace
}  // namespace tl::test
