// A-B repeat over a fake player whose position is the test's clock: the 3-second rule for B, the
// swap, the seek back to A, "Mark Sentence" over real parsed lyrics (the last line ends at the
// track's duration), the repeat check's whole-second bounds and the states in which nothing
// happens. Also the sleep timer's accounting.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lyrics/LyricsDocument.h"
#include "shell/AbRepeat.h"
#include "shell/SleepTimer.h"

namespace tl {
namespace {

class FakePlayer : public AbRepeatPlayer {
public:
    PlayState GetState() override { return state; }
    int64_t GetPosition() override { return position; }
    int64_t GetDuration() override { return duration; }
    bool Seek(int64_t ms) override {
        seeks.push_back(ms);
        position = ms;
        return true;
    }

    PlayState state = kPlaying;
    int64_t position = 0;
    int64_t duration = 60000;
    std::vector<int64_t> seeks;
};

class AbRepeatTest : public ::testing::Test {
protected:
    void Lyrics(const std::string& lrc) { lyrics_.LoadFromBytes(lrc, LyricsFileKind::Lrc, 0); }
    bool PressAt(int64_t ms) {
        player_.position = ms;
        return marks_.MarkStep();
    }
    bool SentenceAt(int64_t ms) {
        player_.position = ms;
        return marks_.MarkSentence(lyrics_);
    }
    bool CheckAt(int64_t ms, int showMode = 1) {
        player_.position = ms;
        return marks_.Check(showMode);
    }

    FakePlayer player_;
    AbRepeat marks_{player_};
    LyricsDocument lyrics_;
};

TEST_F(AbRepeatTest, SecondPressSetsBOnlyThreeWholeSecondsAfterA) {
    struct Case {
        int64_t a, b;
        bool bSet;
    };
    // Whole seconds of play count, each truncated: 10.999 s and 13.000 s are 3 apart.
    const Case cases[] = {{10000, 12999, false}, {10000, 12000, false}, {10999, 13000, true},
                          {10000, 13000, true},  {10500, 12900, false}, {0, 45000, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << " then " << c.b);
        marks_.Clear();
        player_.seeks.clear();
        EXPECT_TRUE(PressAt(c.a));
        EXPECT_EQ(marks_.MarkA(), c.a);
        EXPECT_EQ(marks_.MarkB(), -1);
        EXPECT_EQ(PressAt(c.b), c.bSet);
        EXPECT_EQ(marks_.MarkA(), c.a);
        EXPECT_EQ(marks_.MarkB(), c.bSet ? c.b : -1);
        // Setting B jumps back to A; a refused press leaves the position alone.
        EXPECT_EQ(player_.seeks, c.bSet ? std::vector<int64_t>{c.a} : std::vector<int64_t>{});
    }
}

TEST_F(AbRepeatTest, TwoQuickPressesThenALaterOneRepeatsFromA) {
    PressAt(20000);
    PressAt(21500);
    EXPECT_EQ(marks_.MarkA(), 20000);
    EXPECT_EQ(marks_.MarkB(), -1);
    PressAt(26000);
    EXPECT_EQ(marks_.MarkB(), 26000);
    EXPECT_EQ(player_.position, 20000);
    // A press with both set clears them, whatever the player does.
    player_.state = kPaused;
    EXPECT_TRUE(PressAt(22000));
    EXPECT_EQ(marks_.MarkA(), -1);
    EXPECT_EQ(marks_.MarkB(), -1);
}

TEST_F(AbRepeatTest, BBeforeASwapsTheMarks) {
    PressAt(40000);
    // The user sought back before pressing again.
    PressAt(15000);
    EXPECT_EQ(marks_.MarkA(), 15000);
    EXPECT_EQ(marks_.MarkB(), 40000);
    EXPECT_EQ(player_.seeks, std::vector<int64_t>{15000});
}

TEST_F(AbRepeatTest, NoMarksWhilePausedOrPreparing) {
    for (PlayState s : {kPaused, kPreparing}) {
        player_.state = s;
        EXPECT_FALSE(PressAt(5000));
        EXPECT_EQ(marks_.MarkA(), -1);
        Lyrics("[00:01.00]one\n[00:09.00]two\n");
        EXPECT_FALSE(SentenceAt(5000));
        EXPECT_EQ(marks_.MarkA(), -1);
    }
    player_.state = kPlaying;
    PressAt(5000);
    player_.state = kPaused;
    EXPECT_FALSE(PressAt(10000));
    EXPECT_EQ(marks_.MarkB(), -1);
}

TEST_F(AbRepeatTest, MarkSentenceMarksTheLinePlayingNow) {
    Lyrics("[00:10.00]one\n[00:14.00]two\n[00:20.50]three\n");
    player_.duration = 31234;
    struct Case {
        int64_t at;
        int32_t a, b;
    };
    const Case cases[] = {
        {12000, 10000, 14000},
        {14000, 14000, 20500},
        // Before the first line the view shows the first line as current.
        {3000, 10000, 14000},
        // The last line ends where the track ends.
        {25000, 20500, 31234},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.at);
        EXPECT_TRUE(SentenceAt(c.at));
        EXPECT_EQ(marks_.MarkA(), c.a);
        EXPECT_EQ(marks_.MarkB(), c.b);
        EXPECT_TRUE(player_.seeks.empty());
        // Pressed again it clears both.
        EXPECT_TRUE(SentenceAt(c.at));
        EXPECT_EQ(marks_.MarkA(), -1);
        EXPECT_EQ(marks_.MarkB(), -1);
    }
}

TEST_F(AbRepeatTest, MarkSentenceEdges) {
    // Two cues at one time (a line repeated in the file): B is the next later start.
    Lyrics("[00:05.00][00:08.00]la\n[00:08.00]again\n[00:11.25]end\n");
    EXPECT_TRUE(SentenceAt(8100));
    EXPECT_EQ(marks_.MarkA(), 8000);
    EXPECT_EQ(marks_.MarkB(), 11250);
    marks_.Clear();

    // A stream has no duration: the last line has no end to mark, so nothing is set.
    player_.duration = 0;
    EXPECT_FALSE(SentenceAt(20000));
    EXPECT_EQ(marks_.MarkA(), -1);

    // With only A set, "Mark Sentence" clears it.
    player_.duration = 60000;
    PressAt(1000);
    EXPECT_TRUE(SentenceAt(9000));
    EXPECT_EQ(marks_.MarkA(), -1);

    // Lyrics shifted before the start: A is 0, B the next line.
    Lyrics("[00:00.20]first\n[00:04.00]second\n");
    lyrics_.ShiftAll(-0.5);
    EXPECT_TRUE(SentenceAt(100));
    EXPECT_EQ(marks_.MarkA(), 0);
    EXPECT_EQ(marks_.MarkB(), 3500);
}

TEST_F(AbRepeatTest, MarkSentenceWithoutLyricsIsMarkAB) {
    // No file found: the document is not loaded.
    lyrics_.Clear();
    EXPECT_TRUE(SentenceAt(7000));
    EXPECT_EQ(marks_.MarkA(), 7000);
    EXPECT_EQ(marks_.MarkB(), -1);
    EXPECT_FALSE(SentenceAt(8000));
    EXPECT_TRUE(SentenceAt(10000));
    EXPECT_EQ(marks_.MarkB(), 10000);
    EXPECT_EQ(player_.seeks, std::vector<int64_t>{7000});
}

TEST_F(AbRepeatTest, RepeatCheckSeeksBackOutsideTheMarks) {
    PressAt(10700);
    PressAt(14600);
    player_.seeks.clear();
    struct Case {
        int64_t at;
        bool seeks;
    };
    // The marks count in whole seconds (10 and 14), both ends included.
    const Case cases[] = {{10700, false}, {12000, false}, {10100, false}, {14000, false},
                          {14001, true},  {9999, true},   {30000, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.at);
        player_.seeks.clear();
        EXPECT_EQ(CheckAt(c.at), c.seeks);
        EXPECT_EQ(player_.seeks, c.seeks ? std::vector<int64_t>{10700} : std::vector<int64_t>{});
    }
}

TEST_F(AbRepeatTest, RepeatCheckRunsOnlyWhilePlayingLyricsAndMoving) {
    PressAt(1000);
    PressAt(5000);
    player_.seeks.clear();
    // Stopped, or the playlist-only mode: no check.
    player_.state = kStopped;
    EXPECT_FALSE(CheckAt(9000));
    player_.state = kPlaying;
    EXPECT_FALSE(CheckAt(9100, 0));
    EXPECT_TRUE(player_.seeks.empty());
    // Marks set in mode 0 take effect once another mode is chosen.
    EXPECT_TRUE(CheckAt(9200, 2));
    // A position that did not move since the last check is not checked again.
    player_.position = 9300;
    EXPECT_TRUE(marks_.Check(1));
    player_.position = 9300;
    EXPECT_FALSE(marks_.Check(1));
    // Without both marks there is nothing to keep to.
    marks_.Clear();
    PressAt(2000);
    EXPECT_FALSE(CheckAt(50000));
}

TEST_F(AbRepeatTest, ClearSaysWhetherThereWereMarks) {
    EXPECT_FALSE(marks_.Clear());
    PressAt(3000);
    EXPECT_TRUE(marks_.Clear());
    EXPECT_EQ(marks_.MarkA(), -1);
    EXPECT_FALSE(marks_.Clear());
}

TEST(SleepTimerTest, FiresOnceTheMinutesAreExceeded) {
    SleepTimer t;
    EXPECT_FALSE(t.Armed());
    EXPECT_FALSE(t.Tick(1000, 1));
    // The tick count may wrap while it runs.
    const uint32_t start = 0xFFFFF000u;
    t.Arm(start);
    uint32_t now = start;
    int ticks = 0;
    while (!t.Tick(now += SleepTimer::kTickMs, 1)) ++ticks;
    // One minute is 12 ticks of 5 s; it fires on the tick that passes it.
    EXPECT_EQ(ticks, 12);
    EXPECT_FALSE(t.Armed());
    EXPECT_FALSE(t.Tick(now + 60000, 1));

    // Exactly the limit does not fire yet; a late tick counts its real time.
    t.Arm(0);
    EXPECT_FALSE(t.Tick(60000, 1));
    EXPECT_EQ(t.Elapsed(), 60000);
    EXPECT_TRUE(t.Tick(60001, 1));

    // Disarmed, ticks do nothing.
    t.Arm(0);
    t.Disarm();
    EXPECT_FALSE(t.Tick(600000, 1));
}

}  // namespace
}  // namespace tl
