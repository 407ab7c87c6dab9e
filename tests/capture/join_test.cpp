// Slices of a capture joined: synthetic slices written by the capture's writer with their tags,
// joined by copying packets (.mkv) or by encoding once (.mp4, .png), against the same frames
// written in one go; and every kind of bad slice refused by name, nothing left behind.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "MediaReader.h"
#include "Synthetic.h"
#include "capture/AudioPacing.h"
#include "capture/SliceJoin.h"
#include "capture/SliceTag.h"
#include "capture/VideoWriter.h"
#include "support/TestSupport.h"

using namespace capture_test;

namespace {

constexpr int kParts = 4;

// Slice k of `show`'s frames as `lumo --part k/N` writes it: its frames' pictures and the sound
// of their samples, tagged. `dropLast` leaves its last frame out; `width` gives another size.
bool writeSlice(const std::string& path, const Show& show, int k, std::string& error, bool dropLast = false,
                int width = 0) {
    capture::SliceTag tag;
    tag.part = k;
    tag.parts = kParts;
    tag.whole = {0, show.frames};
    tag.frames = capture::sliceOf(tag.whole, k, kParts);
    tag.fps = show.fps;
    tag.width = width ? width : show.width;
    tag.height = show.height;
    tag.rate = show.rate;
    tag.show = "synthetic.xml";
    capture::VideoWriter writer;
    writer.setComment(tag.text());
    if (!writer.open(path, tag.width, show.height, show.fps, show.rate, show.channels)) {
        error = writer.error();
        return false;
    }
    std::vector<uint8_t> rgba;
    std::vector<int16_t> sound(size_t(show.rate) * 2);
    for (int64_t n = tag.frames.first; n < tag.frames.end - (dropLast ? 1 : 0); ++n) {
        paintFrame(rgba, tag.width, show.height, int(n));
        const int count = capture::samplesForFrame(n, show.fps, show.rate);
        const int64_t from = capture::samplesBeforeFrame(n, show.fps, show.rate);
        for (int i = 0; i < count; ++i) soundAt(from + i, show.channels, &sound[size_t(i) * 2]);
        if (!writer.writeFrame(rgba.data()) || !writer.writeAudio(sound.data(), count)) break;
    }
    if (!writer.finish()) error = writer.error();
    return error.empty();
}

struct Joined {
    testing_support::ScratchDir dir;
    Show show;
    std::vector<std::string> slices;   // in order
    explicit Joined(const char* ext) {
        show.frames = 22;   // slices of 5, 6, 5, 6 frames
        show.fps = 24;      // 1837.5 samples a frame: the boundaries round
        for (int k = 1; k <= kParts; ++k) {
            slices.push_back(dir.file("s" + std::to_string(k) + "." + ext));
            std::string error;
            EXPECT_TRUE(writeSlice(slices.back(), show, k, error)) << error;
        }
    }
};

}  // namespace

TEST(JoinSlices, EqualTheCaptureInOneGoForEveryKind) {
    for (const char* sliceKind : {"mkv", "png"}) {
        Joined j(sliceKind);
        std::string error;
        ASSERT_TRUE(writeShow(j.dir.file("whole.mkv"), j.show, error)) << error;
        const Media whole = readMedia(j.dir.file("whole.mkv"));
        ASSERT_EQ(whole.frames, j.show.frames);
        // The same frames encoded once as H.264: what a joined .mp4 is to be.
        ASSERT_TRUE(writeShow(j.dir.file("whole.mp4"), j.show, error)) << error;
        const Media wholeMp4 = readMedia(j.dir.file("whole.mp4"));
        for (const char* out : {"joined.mkv", "joined.png", "joined.mp4"}) {
            SCOPED_TRACE(std::string(sliceKind) + " slices into " + out);
            // Given out of order: joined in the order of their K.
            const std::vector<std::string> given = {j.slices[2], j.slices[0], j.slices[3], j.slices[1]};
            const capture::JoinResult r = capture::joinSlices(j.dir.file(out), given, nullptr);
            ASSERT_EQ(r.error, "");
            EXPECT_EQ(r.frames, j.show.frames);
            EXPECT_EQ(r.copied, std::string(sliceKind) == "mkv" && std::string(out) == "joined.mkv");
            const bool sequence = std::string(out) == "joined.png";
            const Media m = readMedia(sequence ? j.dir.file("joined-%06d.png") : j.dir.file(out));
            ASSERT_EQ(m.error, "");
            ASSERT_EQ(m.frames, std::string(out) == "joined.mp4" ? wholeMp4.frames : j.show.frames);
            EXPECT_EQ(m.frameHashes, std::string(out) == "joined.mp4" ? wholeMp4.frameHashes : whole.frameHashes);
            const Media sound = sequence ? readMedia(j.dir.file("joined.wav")) : m;
            EXPECT_TRUE(sound.samples == (std::string(out) == "joined.mp4" ? wholeMp4.samples : whole.samples));
        }
    }
}

TEST(JoinSlices, RefusesABadSliceByNameAndLeavesNothing) {
    struct Case {
        const char* name;
        std::function<void(Joined&, std::vector<std::string>&)> spoil;
        const char* said;   // with the slice's name where one is to blame ("s3")
    };
    const Case cases[] = {
        {"missing", [](Joined&, std::vector<std::string>& given) { given.erase(given.begin() + 2); },
         "slice 3/4 of synthetic.xml is missing"},
        {"twice", [](Joined&, std::vector<std::string>& given) { given.push_back(given[1]); }, "s2.mkv: slice 2/4 again"},
        {"another size",
         [](Joined& j, std::vector<std::string>&) {
             std::filesystem::remove(j.slices[2]);
             std::string error;
             writeSlice(j.slices[2], j.show, 3, error, false, 64);
         },
         "s3.mkv: a slice of another capture than"},
        {"short",
         [](Joined& j, std::vector<std::string>&) {
             std::filesystem::remove(j.slices[1]);
             std::string error;
             writeSlice(j.slices[1], j.show, 2, error, true);
         },
         "s2.mkv: short, 5 of its 6 frames"},
        {"cut off",
         [](Joined& j, std::vector<std::string>&) {
             std::filesystem::resize_file(j.slices[3], std::filesystem::file_size(j.slices[3]) / 2);
         },
         "s4.mkv"},
        {"not a slice",
         [](Joined& j, std::vector<std::string>&) {
             std::filesystem::remove(j.slices[0]);
             std::string error;
             writeShow(j.slices[0], j.show, error);
         },
         "s1.mkv: not a slice of a capture"},
        {"no file", [](Joined& j, std::vector<std::string>&) { std::filesystem::remove(j.slices[0]); },
         "s1.mkv is missing"},
        {"a FIFO",
         [](Joined& j, std::vector<std::string>&) {
             std::filesystem::remove(j.slices[0]);
             mkfifo(j.slices[0].c_str(), 0600);
         },
         "s1.mkv is a FIFO, not a slice's file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Joined j("mkv");
        std::vector<std::string> given = j.slices;
        c.spoil(j, given);
        for (const char* out : {"joined.mkv", "joined.mp4"}) {
            const capture::JoinResult r = capture::joinSlices(j.dir.file(out), given, nullptr);
            EXPECT_NE(r.error.find(c.said), std::string::npos) << r.error;
            std::vector<std::string> left;
            for (const auto& entry : std::filesystem::directory_iterator(j.dir.path()))
                if (entry.path().filename().string().rfind("joined", 0) == 0) left.push_back(entry.path().string());
            EXPECT_TRUE(left.empty()) << left[0];
        }
    }
}

// The output is one of the slices, by its name or by another (a hard link): refused before
// anything is read or written, every slice left as it was.
TEST(JoinSlices, TheOutputIsNoneOfTheSlices) {
    Joined j("mkv");
    ASSERT_EQ(link(j.slices[1].c_str(), j.dir.file("other.mkv").c_str()), 0);
    std::vector<std::string> before;
    for (const std::string& slice : j.slices) before.push_back(testing_support::readFile(slice));
    const struct {
        std::string output, said;
    } cases[] = {
        {j.slices[0], "it is the slice " + j.slices[0]},
        {j.dir.file("other.mkv"), "it is the slice " + j.slices[1]},
    };
    for (const auto& c : cases) {
        // --join s1.mkv s1.mkv s2.mkv ...
        const capture::JoinResult r = capture::joinSlices(c.output, j.slices, nullptr);
        EXPECT_NE(r.error.find(c.said), std::string::npos) << r.error;
        for (size_t i = 0; i < j.slices.size(); ++i) EXPECT_EQ(testing_support::readFile(j.slices[i]), before[i]);
    }
}
