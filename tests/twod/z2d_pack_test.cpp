/*
 * Checks the scene packer three ways: packSceneFile's exact output and its refusals,
 * parseSceneEntry's reading of slot:name:path arguments, and the built z2dpack tool's exit codes.
 * One packed file is also loaded back through Scene2D, to show that writer and reader agree. After
 * every write, whether it succeeds or is refused, no temporary file may remain beside the target.
 * A refused write must also leave an existing target's bytes as they were. Tool tests skip when
 * the binary is absent from DEMO_BINARY_DIR.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "support/TestSupport.h"
#include "twod/Scene2D.h"
#include "common/Z2DScenePacker.h"
#include "z2d_test_files.h"

using namespace testing_support;
using z2d_test::le32;

namespace {

// Files left beside `path` under a temporary name (`path.` and a suffix): none once a write ends.
int temporariesBeside(const std::string& path) {
    // A name counts only if it begins with the target's whole file name followed by a dot, so
    // out.z2d.tmp counts and out.z2d does not. rfind at position 0 works as a starts-with test.
    const std::filesystem::path target(path);
    int count = 0;
    for (const auto& e : std::filesystem::directory_iterator(target.parent_path()))
        if (e.path().filename().string().rfind(target.filename().string() + ".", 0) == 0) ++count;
    return count;
}

}  // namespace

TEST(Z2DPack, WritesTheSceneLayoutByteForByte) {
    ScratchDir dir;
    const std::string a = z2d_test::solidJpeg(dir, 8, 8, 10, 20, 30);
    writeFile(dir.file("a.jpg"), a);
    writeSolidJpeg(dir.file("b.jpg"), 4, 4, 1, 2, 3);
    const std::string b = readFile(dir.file("b.jpg"));
    ASSERT_TRUE(packSceneFile(dir.file("out.z2d"), {{0, "backdrop", dir.file("a.jpg")}, {9, "", dir.file("b.jpg")}}));
    // The layout is the signature, a zero byte and a one-byte entry count. Each entry then has a
    // one-byte name length, the name, a one-byte slot, the stream length in the four bytes le32
    // gives, the JPEG bytes unchanged and a 0xFF byte. The second entry's name is empty, so its
    // length byte 0 is followed directly by slot 9.
    const std::string expected = z2d_test::kSignature + '\0' + char(2) +
                                 char(8) + "backdrop" + char(0) + le32(int(a.size())) + a + '\xFF' +
                                 char(0) + char(9) + le32(int(b.size())) + b + '\xFF';
    EXPECT_EQ(readFile(dir.file("out.z2d")), expected);
    EXPECT_EQ(temporariesBeside(dir.file("out.z2d")), 0);
}

TEST(Z2DPack, PackedFilesLoadIntoTheScene) {
    ASSERT_TRUE(ensureGlWindow());
    ScratchDir dir;
    writeSolidJpeg(dir.file("a.jpg"), 24, 16, 200, 0, 0);
    Z2DSceneEntry e;
    // Slot 3, name title, and the path is the rest after the second colon.
    ASSERT_TRUE(parseSceneEntry(("3:title:" + dir.file("a.jpg")).c_str(), e));
    ASSERT_TRUE(packSceneFile(dir.file("s.z2d"), {e}));
    Scene2D scene;
    scene.init(800, 600);
    scene.loadSceneFile(dir.file("s.z2d").c_str());
    EXPECT_EQ(scene.loadedCount(), 1);
    // A width of 24 shows that slot 3 holds the decoded 24 by 16 picture.
    EXPECT_EQ(scene.slot(3).imageWidth, 24);
}

TEST(Z2DPack, ParsesSlotNameAndFile) {
    Z2DSceneEntry e;
    // Only the first two colons split the argument, so the path keeps its own colon.
    ASSERT_TRUE(parseSceneEntry("7:name:dir/with:colon.jpg", e));
    EXPECT_EQ(e.slot, 7);
    EXPECT_EQ(e.name, "name");
    EXPECT_EQ(e.jpegPath, "dir/with:colon.jpg");
    ASSERT_TRUE(parseSceneEntry("0::x.jpg", e));
    EXPECT_EQ(e.name, "");

    const std::string longName = "1:" + std::string(256, 'n') + ":x.jpg";
    // Refused arguments are slots outside 0..9 or not numeric, an empty slot, an empty or missing
    // path, a bare path, and a 256-byte name, one past what a one-byte length holds. Every refusal
    // must also print something.
    const char* refused[] = {"10:a:x.jpg", "-1:a:x.jpg", "a:b:x.jpg", ":a:x.jpg", "1:a:", "1:a", "x.jpg",
                             longName.c_str()};
    for (const char* arg : refused) {
        testing::internal::CaptureStderr();
        EXPECT_FALSE(parseSceneEntry(arg, e)) << arg;
        EXPECT_NE(testing::internal::GetCapturedStderr(), "") << arg;
    }
}

TEST(Z2DPack, RefusalsLeaveTheTargetUntouched) {
    ScratchDir dir;
    writeSolidJpeg(dir.file("ok.jpg"), 4, 4, 1, 1, 1);
    writeFile(dir.file("text.jpg"), "plain text");
    writeFile(dir.file("out.z2d"), "old contents");
    // Each case names text its stderr message must contain, and all check out.z2d for its old
    // contents. The missing-input case has a good first entry, which must still not reach the
    // target. 256 entries exceed the one-byte count.
    struct Case {
        const char* what;
        std::vector<Z2DSceneEntry> entries;
        std::string target;
        const char* message;
    } cases[] = {
        {"slot 10", {{10, "a", dir.file("ok.jpg")}}, dir.file("out.z2d"), "slot 10"},
        {"long name", {{1, std::string(256, 'n'), dir.file("ok.jpg")}}, dir.file("out.z2d"), "256 bytes"},
        {"missing input", {{1, "a", dir.file("ok.jpg")}, {2, "b", dir.file("gone.jpg")}}, dir.file("out.z2d"),
         "gone.jpg"},
        {"not a JPEG", {{1, "a", dir.file("text.jpg")}}, dir.file("out.z2d"), "not a JPEG"},
        {"a device", {{1, "a", "/dev/zero"}}, dir.file("out.z2d"), "/dev/zero is not a regular file"},
        {"unwritable target", {{1, "a", dir.file("ok.jpg")}}, dir.file("no/such/dir/out.z2d"), "cannot create"},
        {"too many entries", std::vector<Z2DSceneEntry>(256, {0, "a", dir.file("ok.jpg")}), dir.file("out.z2d"),
         "256 entries"},
    };
    // The checks also hold for the unwritable case, whose target lies in a directory that does not
    // exist.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testing::internal::CaptureStderr();
        EXPECT_FALSE(packSceneFile(c.target, c.entries));
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find(c.message), std::string::npos) << err;
        EXPECT_EQ(readFile(dir.file("out.z2d")), "old contents");
        EXPECT_EQ(temporariesBeside(dir.file("out.z2d")), 0);
    }
}

TEST(Z2DPack, TheToolExitsNonZeroOnRefusal) {
    // DEMO_BINARY_DIR must be a string literal, since it is joined to "/z2dpack" at compile time.
    const std::string tool = DEMO_BINARY_DIR "/z2dpack";
    if (!std::filesystem::exists(tool)) GTEST_SKIP() << "z2dpack is not built";
    ScratchDir dir;
    writeSolidJpeg(dir.file("ok.jpg"), 4, 4, 1, 1, 1);
    const std::string out = dir.file("t.z2d");
    const std::string quiet = " 2>/dev/null";
    // std::system returns zero only when the command exits zero, and stderr is discarded to keep
    // refusals out of the log. Slot 12 and an empty entry list must both fail.
    EXPECT_EQ(std::system((tool + " " + out + " 0:a:" + dir.file("ok.jpg") + quiet).c_str()), 0);
    EXPECT_TRUE(std::filesystem::exists(out));
    EXPECT_NE(std::system((tool + " " + out + " 12:a:" + dir.file("ok.jpg") + quiet).c_str()), 0);
    EXPECT_NE(std::system((tool + " " + out + quiet).c_str()), 0);
}

TEST(Z2DPack, TheToolPacksSkinsAndRefusesAsSeenWithoutSkin) {
    const std::string tool = DEMO_BINARY_DIR "/z2dpack";
    if (!std::filesystem::exists(tool)) GTEST_SKIP() << "z2dpack is not built";
    ScratchDir dir;
    writeSolidJpeg(dir.file("b.jpg"), 4, 4, 1, 1, 1);
    const std::string quiet = " 2>/dev/null";
    const std::string skin = dir.file("s.z2d"), b = " " + dir.file("b.jpg");
    // In skin mode the output is followed by plain picture paths, base then mask. The first 29
    // bytes are the 28-byte signature and a count of 2, with no zero byte between them as scene
    // files have.
    EXPECT_EQ(std::system((tool + " --skin --as-seen " + skin + b + b + quiet).c_str()), 0);
    EXPECT_EQ(readFile(skin).substr(0, 29), z2d_test::kSignature + char(2));
    // --as-seen is refused without --skin, and a skin is refused with three pictures.
    EXPECT_NE(std::system((tool + " --as-seen " + skin + " 0:a:" + dir.file("b.jpg") + quiet).c_str()), 0);
    EXPECT_NE(std::system((tool + " --skin " + skin + b + b + b + quiet).c_str()), 0);
}

// Every tool answers --help with its usage, on standard output, and does nothing else.
TEST(Tools, EveryToolAnswersHelpWithItsUsage) {
    ScratchDir dir;
    // Tools that are not built are passed over without failing.
    for (const char* name : {"imagegen", "z2dpack", "fontgen", "scriptsum", "musicgen", "modelgen"}) {
        SCOPED_TRACE(name);
        const std::string tool = std::string(DEMO_BINARY_DIR "/") + name;
        if (!std::filesystem::exists(tool)) continue;
        const std::string out = dir.file(std::string(name) + ".txt");
        // The tool runs inside the scratch directory. If it treated --help as a file name, a file
        // called --help would appear there, which the last check forbids.
        const std::string command = "cd " + dir.path() + " && " + tool + " --help > " + out;
        EXPECT_EQ(std::system(command.c_str()), 0);
        const std::string usage = readFile(out);
        EXPECT_NE(usage.find("Usage: " + std::string(name)), std::string::npos) << usage;
        EXPECT_FALSE(std::filesystem::exists(dir.file("--help")));
    }
}
