/*
 * Checks the platform layer: SDL keycodes mapped to Win32 virtual keys, the global keys[] table
 * that applyKey keeps, and takeKeyPresses, which lets taps too quick for one pass reach the next.
 * It also covers the millisecond clock, messageBox answering its default with a stderr line when
 * no one can answer, and opening and closing the window with shared GL contexts. The key tests
 * call resetInput first, because keys and pending presses are global state shared by every test.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include "platform/Platform.h"

namespace {

using namespace platform;

TEST(Keys, SdlKeysMapToWin32Codes) {
    struct {
        int sdl;
        int vk;
    } cases[] = {{SDLK_a, 'A'}, {SDLK_z, 'Z'}, {SDLK_0, '0'}, {SDLK_9, '9'}, {SDLK_F1, VK_F1},
                 {SDLK_F9, VK_F9}, {SDLK_F12, VK_F12}, {SDLK_HOME, VK_HOME}, {SDLK_ESCAPE, VK_ESCAPE},
                 {SDLK_LSHIFT, VK_SHIFT}, {SDLK_RSHIFT, VK_SHIFT}, {SDLK_LCTRL, VK_CONTROL},
                 {SDLK_RCTRL, VK_CONTROL}, {SDLK_SPACE, VK_SPACE}, {SDLK_KP_ENTER, 0}, {SDLK_LALT, 0}};
    for (auto c : cases) EXPECT_EQ(virtualKeyFromSdl(c.sdl), c.vk) << SDL_GetKeyName(c.sdl);
}

TEST(Keys, LevelStateFollowsDownAndUp) {
    resetInput();
    applyKey('K', true, false);
    // A repeated press leaves the key down, and one release clears it; presses are not counted.
    applyKey('K', true, false);  // auto-repeat
    EXPECT_TRUE(keys['K']);
    applyKey('K', false, false);
    EXPECT_FALSE(keys['K']);
}

TEST(Keys, AltCombinationsAndF10NeverReachTheState) {
    resetInput();
    // The third argument says Alt is held; a press with Alt down never sets the key.
    applyKey('F', true, true);
    EXPECT_FALSE(keys['F']);
    applyKey(VK_F10, true, false);
    EXPECT_FALSE(keys[VK_F10]);
    // A key let go while Alt is held is still released.
    applyKey('G', true, false);
    applyKey('G', false, true);
    EXPECT_FALSE(keys['G']);
}

// A press and release that both arrive before the next pass still reach that pass, once.
TEST(Keys, AQuickTapCountsForTheNextPass) {
    resetInput();
    bool pass[256];
    applyKey(VK_ESCAPE, true, false);
    applyKey(VK_ESCAPE, false, false);
    // keys[] shows only the current level, so after a tap it is up already; the tap is kept for
    // takeKeyPresses.
    EXPECT_FALSE(keys[VK_ESCAPE]);
    takeKeyPresses(pass);
    EXPECT_TRUE(pass[VK_ESCAPE]);
    // The tap is used up by the first pass that takes it.
    takeKeyPresses(pass);
    EXPECT_FALSE(pass[VK_ESCAPE]);
    // A held key stays down pass after pass.
    applyKey('Q', true, false);
    takeKeyPresses(pass);
    takeKeyPresses(pass);
    // A key still held shows in every pass without new events.
    EXPECT_TRUE(pass['Q']);
}

// Two taps before one pass are two presses: the second reaches the pass after (two seeks on a
// slow frame are two seeks).
TEST(Keys, TwoQuickTapsAreTwoPresses) {
    resetInput();
    bool pass[256], pressed[256];
    for (int i = 0; i < 2; ++i) {
        applyKey(VK_RIGHT, true, false);
        applyKey(VK_RIGHT, false, false);
    }
    // The second array reports presses: two queued taps show in two passes, one each, and the
    // third pass shows none.
    takeKeyPresses(pass, pressed);
    EXPECT_TRUE(pressed[VK_RIGHT]);
    takeKeyPresses(pass, pressed);
    EXPECT_TRUE(pressed[VK_RIGHT]);
    takeKeyPresses(pass, pressed);
    EXPECT_FALSE(pressed[VK_RIGHT]);
    EXPECT_FALSE(pass[VK_RIGHT]);
}

TEST(Keys, CodesOutsideTheTableAreIgnored) {
    resetInput();
    applyKey(0, true, false);
    // Only codes 1 to 255 are kept; 0, 256 and negatives change nothing.
    applyKey(256, true, false);
    applyKey(-3, true, false);
    for (bool k : keys) EXPECT_FALSE(k);
}

TEST(Clock, CountsMillisecondsFromStartWithoutGoingBack) {
    const double a = tickMs();
    sleepMs(20);
    const double b = tickMs();
    EXPECT_GE(a, 0.0);
    // A 19 ms floor allows for rounding in a 20 ms sleep.
    EXPECT_GE(b - a, 19.0);
}

TEST(Dialogs, WithoutAPersonQuestionsTakeTheirDefault) {
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(messageBox("English text?", "Language", Buttons::YesNo, Icon::Question, Answer::No), Answer::No);
    EXPECT_EQ(messageBox("Use Windowed Mode Instead?", "Lumo GL", Buttons::YesNo, Icon::Exclamation, Answer::Yes),
              Answer::Yes);
    EXPECT_EQ(messageBox("Program Will Now Close.", "ERROR", Buttons::Ok, Icon::Stop), Answer::Ok);
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("[Language] English text? -> No"), std::string::npos) << err;
    EXPECT_NE(err.find("[ERROR] Program Will Now Close."), std::string::npos) << err;
}

TEST(Window, OpensWindowedWithAGlContextAndClosesCleanly) {
    ASSERT_TRUE(openWindow("platform test", 320, 200, 32, false));
    EXPECT_TRUE(windowOpen());
    EXPECT_FALSE(fullscreen());
    EXPECT_STREQ(windowTitle(), "platform test");
    EXPECT_NE(mainContext(), nullptr);
    EXPECT_NE(glProc("glGenFramebuffers"), nullptr);
    // (GLX answers every name with a stub, so an unknown name is not tested here.)
    void* other = createSharedContext();
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(currentContext(), mainContext());
    EXPECT_TRUE(makeCurrent(other));
    EXPECT_EQ(currentContext(), other);
    deleteContext(other);
    EXPECT_EQ(currentContext(), mainContext());
    closeWindow();
    EXPECT_FALSE(windowOpen());
    EXPECT_EQ(mainContext(), nullptr);
}

}  // namespace
