// Packing a skin's pictures for a show: only JPEGs that decode, from regular files of sane size
// inside the show's folder, into a packed skin inside it; every refusal names its file.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <iterator>

#include "support/TestSupport.h"
#include "twod/Z2DSkinPacker.h"
#include "z2d_test_files.h"

using namespace testing_support;

namespace {

// A scratch folder entered as the show's folder for the test's length.
class ShowFolder {
public:
    ShowFolder() {
        char here[4096];
        if (getcwd(here, sizeof here)) previous_ = here;
        EXPECT_EQ(chdir(dir.path().c_str()), 0);
    }
    ~ShowFolder() { EXPECT_EQ(chdir(previous_.c_str()), 0); }
    ScratchDir dir;

private:
    std::string previous_;
};

}  // namespace

TEST(SkinPack, OnlyRegularFilesOfSaneSizeArePackedAndEachRefusalNamesTheFile) {
    ShowFolder show;
    ScratchDir& dir = show.dir;
    writeSolidJpeg(dir.file("good.jpg"), 8, 8, 1, 2, 3);
    ASSERT_EQ(mkfifo(dir.file("fifo.jpg").c_str(), 0600), 0);
    writeFile(dir.file("empty.jpg"), "");
    writeFile(dir.file("id_rsa"), "-----BEGIN OPENSSH PRIVATE KEY-----\nb3BlbnNzaC1rZXktdjEAAAAA\n");
    std::string damaged = readFile(dir.file("good.jpg"));
    damaged.resize(damaged.size() / 2);   // a JPEG's start, cut off
    writeFile(dir.file("cut.jpg"), damaged);
    ASSERT_EQ(symlink("/dev/zero", dir.file("zero.jpg").c_str()), 0);
    std::filesystem::create_directory(dir.file("folder.jpg"));
    const std::string packed = "skin.z2d";
    ASSERT_TRUE(packSkinFile(packed.c_str(), "good.jpg", nullptr));
    const std::string good = readFile(packed);

    const std::string base = "engine2D: Fatal Error, packing , can't open JPG base";
    const std::string mask = "engine2D: Fatal Error, packing, can`t open Mask JPG";
    struct Case {
        std::string base, mask, box, named;
    } cases[] = {
        {"absent.jpg", "", base, "absent.jpg"},
        {"fifo.jpg", "", base, "fifo.jpg"},
        {"/dev/zero", "", base, "/dev/zero lies outside the show's folder"},
        {"zero.jpg", "", base, "zero.jpg lies outside the show's folder"},
        {"empty.jpg", "", base, "empty.jpg"},
        {"folder.jpg", "", base, "folder.jpg"},
        {"id_rsa", "", base, "id_rsa is not a JPEG"},
        {"cut.jpg", "", base, "cut.jpg is not a JPEG"},
        {"../good.jpg", "", base, "../good.jpg lies outside the show's folder"},
        {dir.file("good.jpg"), "", base, "good.jpg lies outside the show's folder"},
        {"good.jpg", "fifo.jpg", mask, "fifo.jpg"},
        {"good.jpg", "/dev/zero", mask, "/dev/zero"},
        {"good.jpg", "id_rsa", mask, "id_rsa is not a JPEG"},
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

// The packed file is written only inside the show's folder, through a new file renamed over it,
// and only over a packed skin: never over another file, a link, or a folder.
TEST(SkinPack, ThePackedFileReplacesOnlyAPackedSkinInsideTheFolder) {
    ShowFolder show;
    ScratchDir& dir = show.dir;
    ScratchDir outside;
    writeSolidJpeg(dir.file("good.jpg"), 8, 8, 1, 2, 3);
    writeFile(dir.file(".bashrc"), "alias ls='ls --color'\n");
    writeFile(outside.file("victim"), "precious");
    ASSERT_EQ(symlink(outside.file("victim").c_str(), dir.file("link.z2d").c_str()), 0);
    ASSERT_EQ(symlink(outside.path().c_str(), dir.file("out").c_str()), 0);
    ASSERT_TRUE(packSkinFile("skin.z2d", "good.jpg", nullptr));
    const std::string packed = readFile(dir.file("skin.z2d"));
    struct stat info {};
    ASSERT_EQ(stat(dir.file("skin.z2d").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0644u);
    ASSERT_TRUE(packSkinFile("skin.z2d", "good.jpg", "good.jpg"));   // a packed skin is replaced
    EXPECT_NE(readFile(dir.file("skin.z2d")), packed);

    const char* refused[] = {".bashrc", "good.jpg", "link.z2d", "out/victim", "out/new.z2d", "../new.z2d",
                             "folder.jpg", "no/such/folder.z2d"};
    std::filesystem::create_directory(dir.file("folder.jpg"));
    for (const char* target : refused) {
        SCOPED_TRACE(target);
        DialogRecorder dialogs;
        testing::internal::CaptureStderr();
        EXPECT_FALSE(packSkinFile(target, "good.jpg", nullptr));
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find(target), std::string::npos) << err;
        ASSERT_EQ(dialogs.dialogs().size(), 1u);
    }
    EXPECT_EQ(readFile(dir.file(".bashrc")), "alias ls='ls --color'\n");
    EXPECT_EQ(readFile(outside.file("victim")), "precious");
    EXPECT_FALSE(std::filesystem::exists(outside.file("new.z2d")));
    EXPECT_FALSE(std::filesystem::exists(dir.path() + "/../new.z2d"));
    // Nothing is left beside the packed files: the temporaries were renamed or removed.
    const auto entries =
        std::distance(std::filesystem::directory_iterator(dir.path()), std::filesystem::directory_iterator());
    EXPECT_EQ(entries, 6);   // good.jpg .bashrc link.z2d out skin.z2d folder.jpg
}
