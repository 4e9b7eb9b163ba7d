// The buttons' rules without a window: which presses are claimed, what a claimed press does with
// hold off and on, what is held system-wide behind another program, and the hold message's
// time.
#include <gtest/gtest.h>

#include "shell/HoldState.h"
#include "shell/KeyRouter.h"

namespace tl {
namespace {

constexpr uint8_t kA = KeyBinding::kAlways;

KeyMap Map(std::vector<KeyBinding> bindings) {
    KeyMap m;
    m.Assign(std::move(bindings));
    return m;
}

TEST(KeyRouterTest, FirstBindingForAKeyWinsWithoutComparingModifiers) {
    // F7 is bound twice: with Shift to volume up, plain to volume down. The claim is the first
    // binding's (Shift+F7); a press of it runs the first binding.
    const KeyMap map = Map({{kA | KeyBinding::kShift, 0x76, 122}, {kA, 0x76, 124}, {kA, 0x0D, 40027}});
    const KeyRouter router(map);
    EXPECT_TRUE(router.Claimed(0x76, KeyBinding::kShift, false));
    EXPECT_FALSE(router.Claimed(0x76, 0, false)) << "a key bound twice keeps the claim made first";
    EXPECT_FALSE(router.Claimed(0x0D, KeyBinding::kCtrl, false)) << "Ctrl+Return is the accelerators'";
    EXPECT_EQ(router.Handle(0x76, false, false), (KeyDecision{KeyDecision::kPost, 122, true}));
    EXPECT_EQ(router.Handle(0x0D, false, false), (KeyDecision{KeyDecision::kPost, 40027, true}));
    EXPECT_EQ(router.Handle(0x41, false, false), KeyDecision{}) << "an unbound key does nothing";
}

TEST(KeyRouterTest, TakesClaimedKeysOnceAndLetsOthersThrough) {
    const KeyMap map = Map({{kA, 0x0D, 40027}});
    const KeyRouter router(map);
    struct Case {
        uint16_t key;
        uint8_t mods;
        bool repeat;
        bool hold;
        KeyTake want;
    } cases[] = {
        {0x0D, 0, false, false, KeyTake::kHandle},
        {0x0D, 0, true, false, KeyTake::kSwallow},   // auto-repeat of a held button
        {0x26, 0, false, false, KeyTake::kPass},     // Up is the list's
        {0x0D, KeyBinding::kShift, false, false, KeyTake::kPass},
        {0, 0, false, false, KeyTake::kPass},        // a key without a number
        // The locked window takes every key.
        {0x26, 0, false, true, KeyTake::kHandle},
        {0x41, KeyBinding::kCtrl, false, true, KeyTake::kHandle},
        {0x26, 0, true, true, KeyTake::kSwallow},
        {0, 0, false, true, KeyTake::kSwallow},
    };
    for (const Case& c : cases)
        EXPECT_EQ(router.Take(c.key, c.mods, c.repeat, c.hold), c.want)
            << "key " << c.key << " mods " << int(c.mods) << " repeat " << c.repeat << " hold " << c.hold;
}

TEST(KeyRouterTest, HoldLetsOnlySwitchesThroughBasicButtons) {
    // Up -> Next (a command the lock lets pass), Return -> Hold, a remote key -> Play/Pause,
    // F2 -> Open File (stopped by the lock), Left -> Display on/off, F3 -> Hold & Display.
    const KeyMap map = Map({{kA, 0x26, 40038}, {kA, 0x0D, 40092}, {kA, 0xCA, 40027}, {kA, 0x71, 40018},
                            {kA, 0x25, 100}, {kA, 0x72, 40096}});
    const KeyRouter router(map);
    struct Case {
        uint16_t key;
        KeyDecision want;
    } cases[] = {
        {0x26, {KeyDecision::kHoldMessage, 0, true}},       // a basic button shows the message
        {0x28, {KeyDecision::kHoldMessage, 0, false}},      // unbound Down: the message too
        {0x0D, {KeyDecision::kPost, 40092, true}},          // hold ends from a basic button
        {0xCA, {KeyDecision::kPost, 40027, true}},          // a remote key still plays
        {0x71, {}},                                         // stopped by the lock
        {0x25, {KeyDecision::kPost, 100, false}},           // display switch, no wake
        {0x72, {KeyDecision::kPost, 40096, false}},
        {0x41, {KeyDecision::kHoldMessage, 0, false}},
    };
    for (const Case& c : cases) EXPECT_EQ(router.Handle(c.key, true, true), c.want) << "key " << c.key;

    // The same keys with hold off: every binding runs.
    EXPECT_EQ(router.Handle(0x26, false, false), (KeyDecision{KeyDecision::kPost, 40038, true}));
    EXPECT_EQ(router.Handle(0x71, false, false), (KeyDecision{KeyDecision::kPost, 40018, true}));
    // A menu open: only the lock's commands pass.
    EXPECT_EQ(router.Handle(0x71, false, true), KeyDecision{});
    EXPECT_EQ(router.Handle(0x26, false, true), (KeyDecision{KeyDecision::kPost, 40038, true}));
}

TEST(KeyRouterTest, ClaimsFollowTheHoldRule) {
    const KeyMap map = Map({{kA, 0xCA, 40027}, {kA | KeyBinding::kCtrl, 0x26, 40038}, {kA, 0x74, 40092}});
    const KeyRouter router(map);
    EXPECT_EQ(router.Claims(false),
              (std::vector<KeyClaim>{{0xCA, 0}, {0x26, KeyBinding::kCtrl}, {0x74, 0}}));
    const std::vector<KeyClaim> held = router.Claims(true);
    const std::vector<KeyClaim> want = {{0x0D, 0}, {0x25, 0}, {0x26, 0}, {0x27, 0}, {0x28, 0}, {0xC1, 0},
                                        {0xC2, 0}, {0xC3, 0}, {0xC4, 0}, {0xC5, 0}, {0xC6, 0}, {0xCA, 0},
                                        {0x74, 0}};
    EXPECT_EQ(held, want) << "the basic buttons with their own modifiers, then the other bindings";
}

TEST(KeyRouterTest, BackgroundKeepsOnlyWhatReleaseKeyMapLeaves) {
    const KeyMap map = Map({{kA, 0x0D, 40027}, {kA | KeyBinding::kAlt, 0x74, 40034}, {kA, 0xCA, 40038},
                            {kA, 0x26, 40092}});
    const KeyRouter router(map);
    // "ReleaseKeyMap" on: the Show/Hide key alone, without its modifiers.
    EXPECT_EQ(router.BackgroundClaims(false, true, true), (std::vector<KeyClaim>{{0x74, 0}}));
    EXPECT_TRUE(router.BackgroundClaims(false, true, false).empty()) << "a disabled window takes nothing";
    // Off: every binding stays held.
    EXPECT_EQ(router.BackgroundClaims(false, false, true),
              (std::vector<KeyClaim>{{0x0D, 0}, {0x74, KeyBinding::kAlt}, {0xCA, 0}, {0x26, 0}}));
    // Hold on: a basic key only when it can switch hold or the display.
    EXPECT_EQ(router.BackgroundClaims(true, true, false),
              (std::vector<KeyClaim>{{0x74, KeyBinding::kAlt}, {0xCA, 0}, {0x26, 0}}));

    const KeyMap none = Map({{kA, 0x0D, 40027}});
    EXPECT_TRUE(KeyRouter(none).BackgroundClaims(false, true, true).empty()) << "no Show/Hide binding";
}

TEST(KeyRouterTest, BasicButtonsAreTheActionArrowsAndSixApplicationButtons) {
    for (uint16_t key : {0x0D, 0x25, 0x26, 0x27, 0x28, 0xC1, 0xC6}) EXPECT_TRUE(IsBasicButton(key)) << key;
    for (uint16_t key : {0x0C, 0x29, 0xC0, 0xC7, 0xCA, 0x8E, 0xFFFF}) EXPECT_FALSE(IsBasicButton(key)) << key;
}

TEST(HoldStateTest, MessageShowsForOneAndAHalfSeconds) {
    HoldState hold;
    EXPECT_FALSE(hold.On());
    EXPECT_TRUE(hold.Message(0).empty());
    EXPECT_TRUE(hold.Toggle());
    hold.ShowMessage(0xFFFFFF00u);   // just before the tick count wraps
    EXPECT_EQ(hold.Message(0xFFFFFF00u), u"Hold on");
    EXPECT_EQ(hold.Message(0xFFFFFF00u + 1499u), u"Hold on");
    EXPECT_EQ(hold.RemainingMs(0xFFFFFF00u + 1000u), 500u);
    EXPECT_TRUE(hold.Message(0xFFFFFF00u + 1500u).empty());
    // Shown again, it runs from the new time; the text follows the state.
    hold.ShowMessage(5000);
    EXPECT_FALSE(hold.Toggle());
    EXPECT_EQ(hold.Message(6000), u"Hold off");
    hold.EndMessage();
    EXPECT_TRUE(hold.Message(6000).empty());
}

}  // namespace
}  // namespace tl
