// The suite's environment (tests/CMakeLists.txt) reaches every test whole, and with it every
// program a test starts: the sink the plug-in plays into and the leak suppressions. A discovered
// test once got only the first variable of the list.
#include <sys/stat.h>

#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

namespace tl::test {
namespace {

std::string Env(const char* name) {
    const char* v = std::getenv(name);
    return v != nullptr ? v : "(unset)";
}

TEST(OrrindecEnvironment, EveryVariableOfTheSuiteArrives) {
    EXPECT_EQ(Env("TUNELUME_AUDIO"), "null");
    EXPECT_EQ(Env("QT_QPA_PLATFORM"), "offscreen");
    EXPECT_EQ(Env("TUNELUME_GST_SINK"), "fakesink sync=true");
    const std::string lsan = Env("LSAN_OPTIONS");
    const std::string wanted = "suppressions=" TUNELUME_LSAN_SUPPRESSIONS;
    EXPECT_EQ(lsan.rfind(wanted, 0), 0u) << lsan;
    struct stat st {};
    EXPECT_EQ(stat(TUNELUME_LSAN_SUPPRESSIONS, &st), 0) << "the suppression file is where the suite says";
}

}  // namespace
}  // namespace tl::test
