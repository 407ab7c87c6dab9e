// The real program, run from a copy of the staged show folder.
#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <thread>

#include "ShowRunner.h"

namespace {

const char* kTitle = "Lumo";

TEST(Program, MissingScriptEndsWithStatus255AndNoWindow) {
    ShowRunner show;
    std::remove(show.file("demotest.xml").c_str());
    show.start();
    EXPECT_EQ(show.wait(20), 255);
}

TEST(Program, ChangedScriptIsRefusedBeforeAnyWindowOpens) {
    ShowRunner show;
    std::ofstream(show.file("demotest.xml"), std::ios::app) << "\n";
    show.start();
    EXPECT_EQ(show.wait(20), 255);
    EXPECT_NE(show.errors().find("[Constructor] Strange seeing something"), std::string::npos) << show.errors();
    EXPECT_EQ(show.errors().find("Language"), std::string::npos) << show.errors();
}

TEST(Program, OpensItsTitledWindowAndEndsOnEscape) {
    ShowRunner show;
    show.start();
    const unsigned long window = show.findWindow(kTitle, 60);
    ASSERT_NE(window, 0u) << show.errors();
    EXPECT_EQ(show.windowTitle(window), kTitle);
    EXPECT_NE(show.errors().find("[Language] English text? -> No"), std::string::npos) << show.errors();
    std::this_thread::sleep_for(std::chrono::seconds(3));
    EXPECT_TRUE(show.running()) << show.errors();
    show.tap(window, XK_Escape);
    EXPECT_EQ(show.wait(30), 0) << show.errors();
}

}  // namespace
