// Packing a skin's pictures: only regular files of sane size, and every refusal names its file.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>

#include "support/TestSupport.h"
#include "twod/Z2DSkinPacker.h"
#include "z2d_test_files.h"

using namespace testing_support;

TEST(SkinPack, OnlyRegularFilesOfSaneSizeArePackedAndEachRefusalNamesTheFile) {
    ScratchDir dir;
    writeSolidJpeg(dir.file("good.jpg"), 8, 8, 1, 2, 3);
    ASSERT_EQ(mkfifo(dir.file("fifo.jpg").c_str(), 0600), 0);
    writeFile(dir.file("empty.jpg"), "");
    std::filesystem::create_directory(dir.file("folder.jpg"));
    const std::string packed = dir.file("skin.z2d");
    ASSERT_TRUE(packSkinFile(packed.c_str(), dir.file("good.jpg").c_str(), nullptr));
    const std::string good = readFile(packed);

    const std::string base = "engine2D: Fatal Error, packing , can't open JPG base";
    const std::string mask = "engine2D: Fatal Error, packing, can`t open Mask JPG";
    struct Case {
        std::string base, mask, box, named;
    } cases[] = {
        {dir.file("absent.jpg"), "", base, dir.file("absent.jpg")},
        {dir.file("fifo.jpg"), "", base, dir.file("fifo.jpg")},
        {"/dev/zero", "", base, "/dev/zero"},
        {dir.file("empty.jpg"), "", base, dir.file("empty.jpg")},
        {dir.file("folder.jpg"), "", base, dir.file("folder.jpg")},
        {dir.file("good.jpg"), dir.file("fifo.jpg"), mask, dir.file("fifo.jpg")},
        {dir.file("good.jpg"), "/dev/zero", mask, "/dev/zero"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.base + " " + c.mask);
        DialogRecorder dialogs;
        testing::internal::CaptureStderr();
        EXPECT_FALSE(packSkinFile(packed.c_str(), c.base.c_str(), c.mask.empty() ? nullptr : c.mask.c_str()));
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find("engine2D: "), std::string::npos) << err;
        EXPECT_NE(err.find(c.named), std::string::npos) << err;
        ASSERT_EQ(dialogs.dialogs().size(), 1u);
        EXPECT_EQ(dialogs.dialogs()[0].text, c.box);
        EXPECT_EQ(readFile(packed), good);
    }
}
