// Set-up failures end the process with status -1 after their message boxes. Each case runs in
// a child started afresh (threadsafe style), so no window or GL connection is shared with it.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "fx/RenderTarget.h"
#include "support/TestSupport.h"

namespace {

// The boxes are recorded and printed when the process ends, so the parent can match them.
testing_support::DialogRecorder* recorder = nullptr;

void printRecordedBoxes() {
    if (!recorder) return;
    const auto& boxes = recorder->dialogs();
    std::fprintf(stderr, "boxes: %zu\n", boxes.size());
    for (const auto& box : boxes)
        std::fprintf(stderr, "box [%s]%s %s\n", box.caption.c_str(),
                     box.icon == platform::Icon::Information ? " (information)" : "",
                     box.text.c_str());
}

void recordBoxesUntilExit() {
    recorder = new testing_support::DialogRecorder();
    std::atexit(printRecordedBoxes);
}

const char* missingNames[2] = {nullptr, nullptr};

GLenum APIENTRY incompleteStatus(GLenum) { return GL_FRAMEBUFFER_UNSUPPORTED; }

// The child has no window, so the names it does not lack are answered with a stand-in that is
// never called: set-up stops at the first missing one.
void* loaderWithout(const char* name) {
    for (const char* missing : missingNames)
        if (missing && std::strcmp(name, missing) == 0) return nullptr;
    return reinterpret_cast<void*>(&incompleteStatus);
}

void* loaderWithIncompleteFramebuffers(const char* name) {
    if (std::strcmp(name, "glCheckFramebufferStatus") == 0)
        return reinterpret_cast<void*>(&incompleteStatus);
    return platform::glProc(name);
}

// Never called: set-up stops before it draws anything.
void* loaderClaimingEverything(const char*) { return reinterpret_cast<void*>(&incompleteStatus); }

void setupWith(RenderTarget::ProcLoader loader) {
    recordBoxesUntilExit();
    RenderTarget::setProcLoader(loader);
    RenderTarget t;
    t.setup(256, 256, 800, 600);
}

const char* const kFailureStart =
    "Error while Building RenderToTexture Artifacts : \n"
    "A Grapchics card with OpenGL ICD 1.2 Support is REQUIRED! and \n"
    "Consider Update your system to the LASTEST DRIVERS\n";

class RenderTargetFatalTest : public ::testing::Test {
protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(RenderTargetFatalTest, MissingEntryPointShowsBothBoxesAndExits) {
    missingNames[0] = "glBindRenderbuffer";
    EXPECT_EXIT(setupWith(loaderWithout), testing::ExitedWithCode(255),
                "boxes: 2\n"
                "box \\[Critical Error!\\] \\(information\\) glBindRenderbuffer Error!\n"
                "box \\[Critical Error\\] \\(information\\) Error while Building RenderToTexture "
                "Artifacts : \n"
                "A Grapchics card with OpenGL ICD 1.2 Support is REQUIRED! and \n"
                "Consider Update your system to the LASTEST DRIVERS\n"
                ".*standard error.*\n.*sorry");
}

TEST_F(RenderTargetFatalTest, OnlyTheFirstMissingEntryPointIsNamed) {
    missingNames[0] = "glDeleteFramebuffers";
    missingNames[1] = "glFramebufferRenderbuffer";
    EXPECT_EXIT(setupWith(loaderWithout), testing::ExitedWithCode(255),
                "boxes: 2\nbox \\[Critical Error!\\] \\(information\\) glFramebufferRenderbuffer "
                "Error!\nbox \\[Critical Error\\]");
}

TEST_F(RenderTargetFatalTest, EachOfTheNineIsRequired) {
    const char* names[] = {"glGenFramebuffers",  "glBindFramebuffer",  "glFramebufferRenderbuffer",
                           "glGenRenderbuffers", "glBindRenderbuffer", "glRenderbufferStorage",
                           "glCheckFramebufferStatus", "glDeleteRenderbuffers",
                           "glDeleteFramebuffers"};
    for (const char* name : names) {
        missingNames[0] = name;
        EXPECT_EXIT(setupWith(loaderWithout), testing::ExitedWithCode(255),
                    std::string("boxes: 2\nbox \\[Critical Error!\\] \\(information\\) ") + name +
                        " Error!\n")
            << name;
    }
}

TEST_F(RenderTargetFatalTest, IncompleteFramebufferShowsOnlyTheSecondBox) {
    EXPECT_EXIT(
        {
            if (!testing_support::ensureGlWindow()) std::exit(3);
            setupWith(loaderWithIncompleteFramebuffers);
        },
        testing::ExitedWithCode(255),
        std::string("incomplete.*boxes: 1\nbox \\[Critical Error\\] \\(information\\) ") +
            kFailureStart);
}

TEST_F(RenderTargetFatalTest, SetupWithoutAWindowContextIsFatal) {
    // No window in the child: the entry points are there only by the loader's say-so.
    EXPECT_EXIT(setupWith(loaderClaimingEverything),
                testing::ExitedWithCode(255),
                std::string("boxes: 1\nbox \\[Critical Error\\] \\(information\\) ") + kFailureStart);
}

}  // namespace
