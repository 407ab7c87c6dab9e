// Which file a name gives, and the pacing of sound against frames.
#include <gtest/gtest.h>

#include <filesystem>

#include "capture/AudioPacing.h"
#include "capture/CaptureTarget.h"

// Each row is a path and what chooseTarget must make of it: the kind's name, then the final and
// ".part" names for the pictures and for the sound. The sound names are empty for .mp4 and .mkv.
// For .png, a plain name gets a -%06d pattern, and a name ending in "/" gets frame-%06d.png and
// audio.wav inside that folder. A dot in a folder name, as in "a.b/", is not taken as the
// extension.
TEST(CaptureTarget, NamesFollowTheExtension) {
    struct Case {
        const char* path;
        const char* kind;
        const char* video;
        const char* videoPart;
        const char* audio;
        const char* audioPart;
    };
    const Case cases[] = {
        {"out/show.mp4", "mp4", "out/show.mp4", "out/show.part.mp4", "", ""},
        {"show.MKV", "mkv", "show.MKV", "show.part.MKV", "", ""},
        {"a.b/show.png", "png", "a.b/show-%06d.png", "a.b/show-%06d.part.png", "a.b/show.wav", "a.b/show.part.wav"},
        {"f_%04d.png", "png", "f_%04d.png", "f_%04d.part.png", "f.wav", "f.part.wav"},
        {"out/%d.png", "png", "out/%d.png", "out/%d.part.png", "out/audio.wav", "out/audio.part.wav"},
        {"dir/", "png", "dir/frame-%06d.png", "dir/frame-%06d.part.png", "dir/audio.wav", "dir/audio.part.wav"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        capture::CaptureTarget t;
        std::string error;
        // ASSERT rather than EXPECT, because the checks below dereference t.kind, which is only
        // usable after a successful choice.
        ASSERT_TRUE(capture::chooseTarget(c.path, t, error)) << error;
        EXPECT_STREQ(t.kind->name, c.kind);
        EXPECT_EQ(t.video, c.video);
        EXPECT_EQ(t.videoPart, c.videoPart);
        EXPECT_EQ(t.audio, c.audio);
        EXPECT_EQ(t.audioPart, c.audioPart);
    }
    // frameName fills the pattern with the frame number: 12 under %04d becomes 0012.
    EXPECT_EQ(capture::frameName("a/f-%04d.png", 12), "a/f-0012.png");
}

// The kinds are one row each: --help and the refusals list them from the table, as they always read.
TEST(CaptureTarget, TheKindsAreListedFromTheirRows) {
    // Compared word for word, so any change to a kind's row changes this sentence and the refusal
    // messages.
    EXPECT_EQ(capture::kindsInWords(),
              ".mp4 (H.264 + AAC), .mkv (lossless FFV1 + FLAC), or .png (numbered pictures + a WAV)");
    const struct {
        const char* path;
        const char* error;
    } refused[] = {
        {"show.avi", "Cannot capture to \"show.avi\": unknown kind of file (use .mp4, .mkv, .png, a pattern such as "
                     "shot-%05d.png, or a folder ending in /)."},
        {"shot-%03d.jpg", "Cannot capture to \"shot-%03d.jpg\": a numbered frame sequence must end in .png."},
    };
    // A refused name returns false and leaves one message that quotes the path as given.
    for (const auto& r : refused) {
        capture::CaptureTarget t;
        std::string error;
        EXPECT_FALSE(capture::chooseTarget(r.path, t, error));
        EXPECT_EQ(error, r.error);
    }
}

// A name is taken from the folder the command ran in: start-up enters the show's folder later.
TEST(CaptureTarget, RelativeNamesAreTakenFromTheCurrentFolder) {
    const std::string here = std::filesystem::current_path().string();
    // A relative name is joined to the current folder without being normalised: "../up.png" keeps
    // its "..", and "out/" keeps its trailing slash. An absolute name is returned unchanged.
    const std::pair<const char*, std::string> cases[] = {
        {"rel.mp4", here + "/rel.mp4"}, {"out/", here + "/out/"}, {"../up.png", here + "/../up.png"},
        {"/abs/x.mkv", "/abs/x.mkv"}};
    for (const auto& [path, absolute] : cases) {
        std::string made, error;
        EXPECT_TRUE(capture::fromCurrentFolder(path, made, error)) << error;
        EXPECT_EQ(made, absolute);
    }
    std::string made, error;
    // An empty name is refused, not turned into the current folder.
    EXPECT_FALSE(capture::fromCurrentFolder("", made, error));
    EXPECT_NE(error.find("no output file"), std::string::npos) << error;
}

TEST(AudioPacing, EverySecondHasExactlyTheRate) {
    const int rates[] = {44100, 48000, 22050};
    const int fpsList[] = {60, 30, 25, 24, 7};
    for (int rate : rates)
        for (int fps : fpsList) {
            SCOPED_TRACE(std::to_string(fps) + " fps at " + std::to_string(rate));
            int64_t sum = 0;
            for (int i = 0; i < 3 * fps; ++i) {
                // Each frame gets the whole or rounded-up share of the second's samples. At 48000
                // and 7 fps that is 6857 or 6858, and the extra samples are spread so the frames
                // still sum to the rate.
                const int n = capture::samplesForFrame(i, fps, rate);
                EXPECT_GE(n, rate / fps);
                EXPECT_LE(n, rate / fps + 1);
                sum += n;
            }
            EXPECT_EQ(sum, 3 * int64_t(rate));
            // samplesBeforeFrame(n) must equal the sum of samplesForFrame over frames 0 to n-1,
            // here the three seconds just added.
            EXPECT_EQ(capture::samplesBeforeFrame(3 * fps, fps, rate), sum);
        }
    // Ten hours at 60 fps: no overflow, no drift.
    EXPECT_EQ(capture::samplesBeforeFrame(int64_t(60) * 36000, 60, 44100), int64_t(44100) * 36000);
}
