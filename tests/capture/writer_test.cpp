// The writer against files read back through FFmpeg: frame and sample counts, lossless pixels
// and sound, repeatable output, the frame sequence, and nothing left behind on failure.
#include <gtest/gtest.h>

extern "C" {
#include <libavformat/avformat.h>
}

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "MediaReader.h"
#include "Synthetic.h"
#include "capture/AudioPacing.h"
#include "capture/CaptureTarget.h"
#include "capture/StreamEncoder.h"
#include "capture/VideoWriter.h"
#include "support/TestSupport.h"

using namespace capture_test;

namespace {

std::vector<std::string> filesIn(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        names.push_back(entry.path().lexically_relative(folder).string());
    std::sort(names.begin(), names.end());
    return names;
}

void expectLossless(const Media& m, const Show& show) {
    ASSERT_EQ(m.error, "");
    EXPECT_EQ(m.frames, show.frames);
    EXPECT_EQ(m.width, show.width);
    EXPECT_EQ(m.height, show.height);
    EXPECT_TRUE(m.first == expectedRgb(show.width, show.height, 0)) << "first frame differs";
    EXPECT_TRUE(m.last == expectedRgb(show.width, show.height, show.frames - 1)) << "last frame differs";
}

void expectExactSound(const Media& m, const Show& show) {
    const int64_t samples = capture::samplesBeforeFrame(show.frames, show.fps, show.rate);
    EXPECT_EQ(m.sampleRate, show.rate);
    EXPECT_EQ(m.channels, show.channels);
    EXPECT_EQ(int64_t(m.samples.size()), samples * show.channels);
    EXPECT_TRUE(m.samples == expectedSound(samples, show.channels)) << "sound differs";
}

}  // namespace

TEST(VideoWriter, MkvIsLosslessWithSampleExactSound) {
    testing_support::ScratchDir dir;
    Show show;
    show.fps = 7;  // 44100 / 7 is fractional: the pacing must still add up
    std::string error;
    ASSERT_TRUE(writeShow(dir.file("show.mkv"), show, error)) << error;
    EXPECT_EQ(filesIn(dir.path()), std::vector<std::string>{"show.mkv"});
    const Media m = readMedia(dir.file("show.mkv"));
    expectLossless(m, show);
    expectExactSound(m, show);
}

TEST(VideoWriter, TwoCapturesOfTheSameInputAreIdentical) {
    testing_support::ScratchDir dir;
    const Show show;
    std::string error;
    ASSERT_TRUE(writeShow(dir.file("a.mkv"), show, error)) << error;
    ASSERT_TRUE(writeShow(dir.file("b.mkv"), show, error)) << error;
    const Media a = readMedia(dir.file("a.mkv")), b = readMedia(dir.file("b.mkv"));
    EXPECT_EQ(a.frameHashes.size(), size_t(show.frames));
    EXPECT_EQ(a.frameHashes, b.frameHashes);
    EXPECT_TRUE(a.samples == b.samples);
    EXPECT_TRUE(testing_support::readFile(dir.file("a.mkv")) == testing_support::readFile(dir.file("b.mkv")))
        << "the files differ byte for byte";
}

TEST(VideoWriter, Mp4HasEveryFrameAndTheSound) {
    testing_support::ScratchDir dir;
    Show show;
    show.width = 320;  // big enough that the halved chroma is not mostly edges
    show.height = 240;
    std::string error;
    ASSERT_TRUE(writeShow(dir.file("show.mp4"), show, error)) << error;
    const Media m = readMedia(dir.file("show.mp4"));
    ASSERT_EQ(m.error, "");
    EXPECT_EQ(m.frames, show.frames);
    ASSERT_EQ(m.last.size(), expectedRgb(show.width, show.height, 0).size());
    // Lossy: the last picture is close on average (about 1.4 here).
    const std::vector<uint8_t> want = expectedRgb(show.width, show.height, show.frames - 1);
    double difference = 0;
    for (size_t i = 0; i < want.size(); ++i) difference += std::abs(int(m.last[i]) - int(want[i]));
    EXPECT_LT(difference / double(want.size()), 2.0);
    // AAC codes whole blocks of 1024 samples: the sound is all there, padded to the block.
    const int64_t samples = capture::samplesBeforeFrame(show.frames, show.fps, show.rate);
    EXPECT_GE(int64_t(m.samples.size()) / show.channels, samples);
    EXPECT_LT(int64_t(m.samples.size()) / show.channels, samples + 1024);
}

// A frame sequence as named, each frame lossless, and the sound beside it in a WAV.
TEST(VideoWriter, PngSequenceAndWav) {
    struct Case {
        const char* path;
        std::vector<std::string> files;
    };
    const Case cases[] = {
        {"shot.png", {"shot-000000.png", "shot-000001.png", "shot-000002.png", "shot.wav"}},
        {"take_%03d.png", {"take.wav", "take_000.png", "take_001.png", "take_002.png"}},
        {"frames/", {"frames", "frames/audio.wav", "frames/frame-000000.png", "frames/frame-000001.png",
                     "frames/frame-000002.png"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        testing_support::ScratchDir dir;
        Show show;
        show.frames = 3;
        std::string error;
        ASSERT_TRUE(writeShow(dir.file(c.path), show, error)) << error;
        EXPECT_EQ(filesIn(dir.path()), c.files);
        capture::CaptureTarget target;
        ASSERT_TRUE(capture::chooseTarget(dir.file(c.path), target, error));
        expectLossless(readMedia(target.video), show);
        expectExactSound(readMedia(target.audio), show);
    }
}

// Bad names and impossible formats: one message naming the file, and nothing written.
TEST(VideoWriter, RefusesWithAMessageAndLeavesNothing) {
    struct Case {
        const char* path;
        int width;
        const char* says;
    };
    const Case cases[] = {
        {"missing/show.mkv", 96, "No such file or directory"},
        {"show.avi", 96, "unknown kind of file"},
        {"show", 96, "unknown kind of file"},
        {"shot-%04d.jpg", 96, "must end in .png"},
        {"odd.mp4", 95, "even width and height"},
        {"zero.mkv", 0, "bad picture size"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        testing_support::ScratchDir dir;
        capture::VideoWriter writer;
        EXPECT_FALSE(writer.open(dir.file(c.path), c.width, 64, 30));
        EXPECT_NE(writer.error().find(dir.file(c.path)), std::string::npos) << writer.error();
        EXPECT_NE(writer.error().find(c.says), std::string::npos) << writer.error();
        EXPECT_FALSE(writer.writeFrame(nullptr));
        EXPECT_FALSE(writer.finish());
        EXPECT_TRUE(filesIn(dir.path()).empty());
    }
}

// While capturing only the ".part" names exist; abort, or dropping the writer, deletes them.
TEST(VideoWriter, AbortLeavesNothing) {
    const char* const paths[] = {"show.mp4", "show.mkv", "shot.png", "frames/"};
    for (const char* path : paths) {
        for (bool viaDestructor : {false, true}) {
            SCOPED_TRACE(std::string(path) + (viaDestructor ? " destructor" : " abort"));
            testing_support::ScratchDir dir;
            {
                capture::VideoWriter writer;
                const Show show;
                ASSERT_TRUE(writer.open(dir.file(path), show.width, show.height, show.fps)) << writer.error();
                ASSERT_TRUE(writeFrames(writer, show, 3));
                for (const std::string& name : filesIn(dir.path()))
                    EXPECT_TRUE(name == "frames" || name.find(".part.") != std::string::npos) << name;
                if (!viaDestructor) writer.abort();
            }
            EXPECT_TRUE(filesIn(dir.path()).empty());
        }
    }
}

// Ctrl+C: the program stops feeding and finishes; the file plays up to the last frame written.
TEST(VideoWriter, FinishAfterAnInterruptionKeepsWhatWasWritten) {
    testing_support::ScratchDir dir;
    Show show;
    capture::VideoWriter writer;
    ASSERT_TRUE(writer.open(dir.file("cut.mkv"), show.width, show.height, show.fps)) << writer.error();
    ASSERT_TRUE(writeFrames(writer, show, 5));
    ASSERT_TRUE(writer.finish()) << writer.error();
    show.frames = 5;
    const Media m = readMedia(dir.file("cut.mkv"));
    expectLossless(m, show);
    expectExactSound(m, show);
}

// Interrupted before the first frame: still a clean finish, every file under its name.
TEST(VideoWriter, FinishWithNoFrames) {
    const char* const paths[] = {"show.mp4", "show.mkv", "shot.png"};
    for (const char* path : paths) {
        SCOPED_TRACE(path);
        testing_support::ScratchDir dir;
        capture::VideoWriter writer;
        ASSERT_TRUE(writer.open(dir.file(path), 96, 64, 30)) << writer.error();
        EXPECT_TRUE(writer.finish()) << writer.error();
        for (const std::string& name : filesIn(dir.path())) EXPECT_EQ(name.find(".part"), std::string::npos) << name;
    }
}

// A sample rate of 0: pictures only, and a sequence has no sound file.
TEST(VideoWriter, WithoutSound) {
    struct Case {
        const char* path;
        std::vector<std::string> files;
    };
    const Case cases[] = {
        {"silent.mkv", {"silent.mkv"}},
        {"silent.png", {"silent-000000.png", "silent-000001.png"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        testing_support::ScratchDir dir;
        Show show;
        show.frames = 2;
        capture::VideoWriter writer;
        ASSERT_TRUE(writer.open(dir.file(c.path), show.width, show.height, show.fps, 0)) << writer.error();
        ASSERT_TRUE(writeFrames(writer, show, show.frames));
        ASSERT_TRUE(writer.finish()) << writer.error();
        EXPECT_EQ(filesIn(dir.path()), c.files);
        EXPECT_EQ(writer.audioName(), "");
        const Media m = readMedia(writer.videoName());
        expectLossless(m, show);
        EXPECT_TRUE(m.samples.empty());
    }
}

// An encoder this FFmpeg lacks is named in the message.
TEST(StreamEncoder, NamesAMissingEncoder) {
    AVFormatContext* file = nullptr;
    ASSERT_GE(avformat_alloc_output_context2(&file, nullptr, "matroska", "unused.mkv"), 0);
    capture::StreamEncoder encoder;
    std::string error;
    EXPECT_FALSE(encoder.openVideo(file, "no_such_codec", "", "bgr0", 96, 64, 30, error));
    EXPECT_EQ(error, "this FFmpeg has no no_such_codec encoder");
    EXPECT_FALSE(encoder.openAudio(file, "no_such_codec", 44100, 2, error));
    avformat_free_context(file);
}

// A file under a part name the writer would use is someone else's: it is never written over
// nor deleted, whether the capture finishes or is abandoned; the writer takes the next free name.
TEST(VideoWriter, ExistingPartFilesAreNeverTouched) {
    struct Case {
        const char* path;
        std::vector<std::string> existing;   // each holds "keep"
        std::vector<std::string> finished;   // every file after a finished capture
    };
    const Case cases[] = {
        {"show.mp4", {"show.part.mp4"}, {"show.mp4", "show.part.mp4"}},
        {"show.mkv", {"show.part-1.mkv", "show.part.mkv"}, {"show.mkv", "show.part-1.mkv", "show.part.mkv"}},
        {"shot.png",
         {"shot-000007.part.png", "shot.part.wav"},
         {"shot-000000.png", "shot-000001.png", "shot-000002.png", "shot-000007.part.png", "shot.part.wav",
          "shot.wav"}},
    };
    for (const Case& c : cases) {
        for (const bool finish : {true, false}) {
            SCOPED_TRACE(std::string(c.path) + (finish ? " finished" : " abandoned"));
            testing_support::ScratchDir dir;
            for (const std::string& name : c.existing) testing_support::writeFile(dir.file(name), "keep");
            {
                capture::VideoWriter writer;
                const Show show;
                ASSERT_TRUE(writer.open(dir.file(c.path), show.width, show.height, show.fps)) << writer.error();
                ASSERT_TRUE(writeFrames(writer, show, 3));
                if (finish) {
                    ASSERT_TRUE(writer.finish()) << writer.error();
                }
            }
            for (const std::string& name : c.existing) EXPECT_EQ(testing_support::readFile(dir.file(name)), "keep");
            EXPECT_EQ(filesIn(dir.path()), finish ? c.finished : c.existing);
        }
    }
}

// A sequence over an earlier, longer one of the same name: the earlier frames past the new last
// one go, so the folder holds one capture; other names stay.
TEST(VideoWriter, ASequenceOverALongerOneRemovesItsLaterFrames) {
    testing_support::ScratchDir dir;
    const Show show;
    for (int frames : {5, 2}) {
        capture::VideoWriter writer;
        ASSERT_TRUE(writer.open(dir.file("shot.png"), show.width, show.height, show.fps)) << writer.error();
        ASSERT_TRUE(writeFrames(writer, show, frames));
        ASSERT_TRUE(writer.finish()) << writer.error();
        EXPECT_EQ(writer.olderFramesRemoved(), frames == 2 ? 3 : 0);
        if (frames == 5) testing_support::writeFile(dir.file("shot-000009.png"), "after a gap: not that capture's");
    }
    EXPECT_EQ(filesIn(dir.path()),
              (std::vector<std::string>{"shot-000000.png", "shot-000001.png", "shot-000009.png", "shot.wav"}));
}

// What stands where the capture goes: a link, a FIFO, a folder or a file that is no capture is
// refused with a line naming it and kept as it was (nothing written through a link, nothing
// waiting on the FIFO); an empty file and an earlier capture are replaced. A sequence's frames
// are looked at when they get their names (a file of a frame's name is an earlier frame).
TEST(VideoWriter, WhatStandsAtTheTargetDecides) {
    struct Case {
        const char* path;
        const char* existing;   // the name that stands there
        void (*make)(const std::string& at, const std::string& victim);
        const char* says;       // null: the capture is written
    };
    const auto link = [](const std::string& at, const std::string& victim) { symlink(victim.c_str(), at.c_str()); };
    const auto fifo = [](const std::string& at, const std::string&) { mkfifo(at.c_str(), 0600); };
    const auto folder = [](const std::string& at, const std::string&) { mkdir(at.c_str(), 0700); };
    const auto notes = [](const std::string& at, const std::string&) { testing_support::writeFile(at, "my notes"); };
    const auto empty = [](const std::string& at, const std::string&) { testing_support::writeFile(at, ""); };
    const auto capture = [](const std::string& at, const std::string&) {
        std::string error;
        Show earlier;
        earlier.frames = 2;
        writeShow(at, earlier, error);
    };
    const Case cases[] = {
        {"show.mkv", "show.mkv", link, "show.mkv is a symbolic link, not a file"},
        {"show.mkv", "show.mkv", fifo, "show.mkv is a FIFO, not a file"},
        {"shot.png", "shot-000001.png", folder, "shot-000001.png is a folder, not a file"},
        {"show.mkv", "show.mkv", notes, "show.mkv is there and is not a matroska file"},
        {"show.mp4", "show.mp4", notes, "show.mp4 is there and is not a mp4 file"},
        {"shot.png", "shot.wav", notes, "shot.wav is there and is not a wav file"},
        {"shot.png", "shot-000001.png", link, "shot-000001.png is a symbolic link, not a file"},
        {"show.mkv", "show.mkv", empty, nullptr},
        {"show.mkv", "show.mkv", capture, nullptr},
        {"show.mp4", "show.mp4", capture, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.path) + " over " + c.existing);
        testing_support::ScratchDir dir, outside;
        const std::string victim = outside.file("bashrc");
        testing_support::writeFile(victim, "the user's own");
        c.make(dir.file(c.existing), victim);
        const std::vector<std::string> before = filesIn(dir.path());
        std::string error;
        const bool written = writeShow(dir.file(c.path), Show(), error);
        EXPECT_EQ(written, c.says == nullptr) << error;
        if (c.says) {
            EXPECT_NE(error.find(c.says), std::string::npos) << error;
            EXPECT_EQ(filesIn(dir.path()), before) << "nothing left behind";
            if (c.make == notes) {
                EXPECT_EQ(testing_support::readFile(dir.file(c.existing)), "my notes");
            }
        }
        EXPECT_EQ(testing_support::readFile(victim), "the user's own");
    }
}
