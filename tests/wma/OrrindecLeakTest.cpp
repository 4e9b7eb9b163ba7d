// The player may build and destroy its engine (and so init and shut the plug-in down) many
// times while the library stays loaded: nothing may pile up.
#include <dirent.h>

#include "tests/wma/OrrindecTestSupport.h"

namespace tl::test {
namespace {

using namespace std::chrono_literals;

int CountEntries(const char* folder) {
    DIR* dir = opendir(folder);
    if (dir == nullptr) return -1;
    int n = 0;
    while (dirent* e = readdir(dir))
        if (e->d_name[0] != '.') ++n;
    closedir(dir);
    return n;
}

int Threads() { return CountEntries("/proc/self/task"); }
int Descriptors() { return CountEntries("/proc/self/fd") - 1; }  // less the one reading the folder

// One cycle that plays a little: the pipeline's own threads and descriptors come and go.
void PlayBriefly(DecoderPlugin* t, const std::u16string& path) {
    t->init();
    PluginFormat format{};
    ASSERT_EQ(t->open(path.c_str(), &format), 1);
    ASSERT_EQ(t->start(), 1);
    ASSERT_TRUE(WaitFor([&] { return t->seek(-1) >= 100; }, 5s));
    t->stop();
    t->close();
    t->shutdown();
}

TEST(OrrindecLifecycle, InitAndShutdownLeaveNoThreadOrDescriptorBehind) {
    DecoderPlugin* t = OrrindecTable();
    ASSERT_NE(t, nullptr);
    const std::u16string path = Path16(MakeWma("long.wma", "wmav2", 4.0));
    // GStreamer's one-time set-up (its registry, its plug-ins, GLib's thread spawner) happens in
    // the first cycle and stays; it is not what this test looks for.
    PlayBriefly(t, path);
    ASSERT_FALSE(HasFatalFailure());
    int threads = Threads();
    // Idle worker threads of the first cycle may still be on their way out.
    WaitFor([&] {
        const int now = Threads();
        std::this_thread::sleep_for(100ms);
        threads = Threads();
        return now == threads;
    }, 5s);
    const int descriptors = Descriptors();

    for (int i = 0; i < 100; ++i) {
        if (i % 10 == 9) {
            PlayBriefly(t, path);
            ASSERT_FALSE(HasFatalFailure()) << "cycle " << i;
        } else {
            t->init();
            t->shutdown();
        }
    }
    EXPECT_TRUE(WaitFor([&] { return Threads() <= threads; }, 20s)) << Threads() << " threads, " << threads << " before";
    EXPECT_TRUE(WaitFor([&] { return Descriptors() <= descriptors; }, 5s))
        << Descriptors() << " descriptors, " << descriptors << " before";

    // And the plug-in still works after all that.
    PlayBriefly(t, path);
}

}  // namespace
}  // namespace tl::test
