// The decode thread drops below normal while it prefills and asks for its own priority once
// playback runs. Without the right to raise a nice value again, that drop must not happen, or the
// thread stays at the lower priority for the rest of the playback.
#include "platform/ThreadPriority.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <thread>
#include <vector>

namespace tl {
namespace {

// A thread's nice value as the kernel keeps it: raising nice is always allowed, lowering only
// down to the floor (20 - RLIMIT_NICE, or -20 with CAP_SYS_NICE).
struct FakeThread {
    int nice = 0;
    int floor = 20;
    int refused = 0;
    NiceControl Control() {
        NiceControl c;
        c.current = [this] { return nice; };
        c.set = [this](int n) {
            if (n < nice && n < floor) {
                ++refused;
                return false;
            }
            nice = n;
            return true;
        };
        c.lowestAllowed = [this] { return floor; };
        return c;
    }
};

TEST(ThreadPriority, DecodeThreadIsNeverLeftBelowWhereItCanReturn) {
    struct Case {
        const char* who;
        int start, floor;
        int afterPrefill;     // while the prebuffer fills (level 4)
        int whilePlaying;     // then the decode priority (level 2, or 3 for normal)
        int playLevel;
    };
    const Case cases[] = {
        {"plain user, RLIMIT_NICE 0", 0, 20, 0, 0, 2},
        {"plain user, normal decode priority", 0, 20, 0, 0, 3},
        {"RLIMIT_NICE 20: may come back to 0", 0, 0, 5, 0, 2},
        {"RLIMIT_NICE 25: may reach -5", 0, -5, 5, -5, 2},
        {"CAP_SYS_NICE", 0, -20, 5, -5, 2},
        {"started nice 10, plain user", 10, 20, 10, 10, 2},
        {"started nice 10, RLIMIT_NICE 20", 10, 0, 5, 0, 2},
    };
    for (const Case& c : cases) {
        FakeThread t{c.start, c.floor};
        const NiceControl control = t.Control();
        EXPECT_EQ(ApplyThreadPriority(4, control), c.afterPrefill) << c.who;
        EXPECT_EQ(t.nice, c.afterPrefill) << c.who;
        EXPECT_EQ(ApplyThreadPriority(c.playLevel, control), c.whilePlaying) << c.who;
        EXPECT_EQ(t.nice, c.whilePlaying) << c.who;
        EXPECT_LE(t.nice, std::max(c.start, NiceForLevel(c.playLevel))) << c.who;
        // A seek prefills again and playback resumes: the same place each round.
        for (int round = 0; round < 3; ++round) {
            ApplyThreadPriority(4, control);
            ApplyThreadPriority(c.playLevel, control);
        }
        EXPECT_EQ(t.nice, c.whilePlaying) << c.who;
        EXPECT_EQ(t.refused, 0) << c.who << ": asked for what it may not have";
    }
}

TEST(ThreadPriority, IdleLevelsLowerWhenTheWayBackIsOpen) {
    FakeThread t{0, 0};
    const NiceControl control = t.Control();
    EXPECT_EQ(ApplyThreadPriority(7, control), 19);
    EXPECT_EQ(ApplyThreadPriority(0, control), 0);   // as far up as the floor lets it
    EXPECT_EQ(ApplyThreadPriority(3, control), 0);
}

TEST(ThreadPriority, RealThreadComesBackAfterAPrefill) {
    std::vector<int> seen;
    std::thread th([&] {
        const auto tid = static_cast<id_t>(syscall(SYS_gettid));
        const int start = getpriority(PRIO_PROCESS, tid);
        SetCurrentThreadPriority(4);
        SetCurrentThreadPriority(3);
        seen = {start, getpriority(PRIO_PROCESS, tid)};
    });
    th.join();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_LE(seen[1], std::max(seen[0], 0));
}

}  // namespace
}  // namespace tl
