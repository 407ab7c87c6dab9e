// The swap waits for the frame before it on a real Mesa context, off screen (where nothing else
// paces the frames).
#include <GL/gl.h>
#include <gtest/gtest.h>

#include "platform/Platform.h"

namespace {

TEST(FrameThrottle, EverySwapAfterTheFirstWaitsForTheFrameBefore) {
    platform::useOffscreenWindows();
    ASSERT_TRUE(platform::openWindow("throttle", 64, 48, 32, platform::WindowMode::Fixed));
    const long before = platform::swapWaits();
    for (int frame = 0; frame < 4; ++frame) {
        glClearColor(0.1f * float(frame), 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        platform::swapBuffers();
    }
    EXPECT_EQ(platform::swapWaits() - before, 3);
    platform::closeWindow();
    // A new window's first swap has no frame before it.
    ASSERT_TRUE(platform::openWindow("throttle", 64, 48, 32, platform::WindowMode::Fixed));
    const long reopened = platform::swapWaits();
    platform::swapBuffers();
    EXPECT_EQ(platform::swapWaits(), reopened);
    platform::closeWindow();
}

}  // namespace
