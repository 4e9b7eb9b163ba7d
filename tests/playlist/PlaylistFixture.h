#pragma once
// A playlist over the test doubles, with a view that follows its rows, in a fresh folder.
#include <gtest/gtest.h>

#include "FakePlayer.h"

namespace tl::test {

class PlaylistFixture : public ::testing::Test {
protected:
    TempDir dir;
    FakePlayer player;
    FakeLyrics lyrics;
    SettingsStore settings;
    Playlist* listPtr = nullptr;
    RowView view{listPtr};
    Playlist list{player, lyrics, settings, &view};

    void SetUp() override { listPtr = &list; }
    void TearDown() override { EXPECT_EQ(view.busyDepth, 0) << "every busy step ended"; }
};

}  // namespace tl::test
