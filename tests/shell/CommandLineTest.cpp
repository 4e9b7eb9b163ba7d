/*
 * Feeds fixed argument lists to ParseCommandLine. Options set fields, other arguments become
 * absolute paths or stay as web addresses, and a refused argument is reported through the error
 * text of the result.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include "platform/Text.h"
#include "shell/CommandLine.h"

namespace tl::test {

TEST(CommandLine, OptionsAndPaths) {
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    // Ten arguments give five files: after "--" a leading dash no longer marks an option, and the
    // empty last argument is dropped.
    const char* argv[] = {"cadenzo", "--no-window", "--audio=wav:/tmp/x.wav,fast", "a b.mp3", "/abs/c.m3u",
                          "http://radio.example/s", "https://radio.example/t", "--", "--not-an-option.mp3", ""};
    CommandLine cl = ParseCommandLine(10, argv);
    EXPECT_TRUE(cl.error.empty()) << cl.error;
    EXPECT_TRUE(cl.noWindow);
    EXPECT_EQ(cl.audio, "wav:/tmp/x.wav,fast");
    ASSERT_EQ(cl.files.size(), 5u);
    EXPECT_EQ(Utf16ToUtf8(cl.files[0]), std::string(cwd) + "/a b.mp3");
    EXPECT_EQ(cl.files[1], u"/abs/c.m3u");
    EXPECT_EQ(cl.files[2], u"http://radio.example/s");
    EXPECT_EQ(cl.files[3], u"https://radio.example/t");
    EXPECT_EQ(Utf16ToUtf8(cl.files[4]), std::string(cwd) + "/--not-an-option.mp3");
}

TEST(CommandLine, Refusals) {
    const std::vector<std::vector<const char*>> bad = {
        {"cadenzo", "--audio=pulse"}, {"cadenzo", "--audio=wav:"}, {"cadenzo", "--audio=wav:,fast"},
        {"cadenzo", "-x"}, {"cadenzo", "--window"}};
    for (const auto& args : bad) {
        CommandLine cl = ParseCommandLine(static_cast<int>(args.size()), args.data());
        EXPECT_FALSE(cl.error.empty()) << args[1];
    }
    const char* ok[] = {"cadenzo", "--audio=null", "--audio=alsa", "-"};
    CommandLine cl = ParseCommandLine(4, ok);
    EXPECT_TRUE(cl.error.empty());
    // When --audio is given twice, the later one wins.
    EXPECT_EQ(cl.audio, "alsa");
    EXPECT_EQ(cl.files.size(), 1u) << "a lone dash is a file name";
}

}  // namespace tl::test
