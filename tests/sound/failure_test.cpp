// What goes wrong around the music: no audio device, a file that is missing or cannot be
// decoded, and free() in every order.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

#include "SoundFixtures.h"
#include "files/ShowFolder.h"

namespace sound_test {
namespace {

using FailureTest = SilentPlayerTest;

int lines(const std::string& text) { return int(std::count(text.begin(), text.end(), '\n')); }

TEST_F(FailureTest, MissingOrUndecodableMusicIsNamedAndTheShowRunsOnTheClock) {
    const std::string text = dir.file("notes.txt");
    testing_support::writeFile(text, "this is not music\n");
    const std::string junkWav = dir.file("junk_first.wav");
    writeWav(junkWav, 4410, 44100, 2, 100);  // read from 0 it is no sound file
    // Devices, FIFOs and files over their kind's bound are refused without reading (or waiting).
    const auto sparseFile = [&](const std::string& name, uint64_t size) {   // no room taken on the disk
        const std::string path = dir.file(name);
        testing_support::writeFile(path, "");
        EXPECT_EQ(truncate(path.c_str(), off_t(size)), 0);
        return path;
    };
    const std::string fifo = dir.file("pipe.mod");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string bigModule = sparseFile("big.mod", files::limitOf(files::Kind::Module).maxBytes + 1);
    const std::string bigStream = sparseFile("big.ogg", files::limitOf(files::Kind::Stream).maxBytes + 1);
    const struct {
        std::string path;
        bool module;
        std::string because;
    } cases[] = {{dir.file("absent.ogg"), false, ""}, {dir.file("absent.mod"), true, ""},
                 {text, false, ""}, {text, true, ""}, {junkWav, false, ""},
                 {fifo, true, "not a regular file"}, {fifo, false, "not a regular file"},
                 {"/dev/zero", true, "not a regular file"}, {"/dev/zero", false, "not a regular file"},
                 {bigModule, true, "is larger than 128 MB, the limit for a module"},
                 {bigStream, false, "is larger than 4096 MB, the limit for a sound stream"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path + (c.module ? " as a module" : " as a stream"));
        player.setLooping(false);
        testing::internal::CaptureStderr();
        if (c.module) loadModule(c.path);
        else loadStream(c.path);
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(lines(said), 1) << said;
        EXPECT_NE(said.find("\"" + c.path + "\""), std::string::npos) << said;
        EXPECT_NE(said.find(c.because), std::string::npos) << said;
        EXPECT_EQ(player.channel, 0u);

        EXPECT_EQ(player.musicTime(), 0.0f);
        at(1500);
        EXPECT_FLOAT_EQ(player.musicTime(), c.module ? 1.0f : 1.5f);
        EXPECT_FALSE(player.update());
        player.setPositionSeconds(4.25f);
        EXPECT_FLOAT_EQ(player.musicTime(), c.module ? 4.0f : 4.25f);
        at(1e7);  // never ends
        EXPECT_FALSE(player.update());
        player.setLooping(true);
        EXPECT_FALSE(player.update());
        EXPECT_FALSE(player.restarted);
        player.free();
    }
}

TEST_F(FailureTest, FreeIsSafeInAnyOrderAndOneChannelPlays) {
    const std::string wav = dir.file("free.wav");
    writeWav(wav, 22050);
    player.free();  // nothing loaded
    player.free();
    EXPECT_FALSE(player.update());
    EXPECT_EQ(player.musicTime(), 0.0f);

    loadStream(wav);
    EXPECT_EQ(audio::playingChannels(), 1);
    player.free();
    player.free();
    EXPECT_EQ(audio::playingChannels(), 0);
    EXPECT_EQ(player.channel, 0u);

    loadStream(wav);  // after free
    at(100);
    EXPECT_NEAR(player.musicTime(), 0.1, 1.0 / 44100);
    loadStream(wav);  // again without free: still one channel
    EXPECT_EQ(audio::playingChannels(), 1);
    player.free();
    loadStream(wav);  // stop + start
    EXPECT_EQ(audio::playingChannels(), 1);
}

// No device at all: the same times and end on the clock, said once on standard error in one
// line, whether SDL has no such driver or ALSA has no such device (ALSA's own lines kept quiet).
TEST_F(FailureTest, WithoutAudioDevicePlaysSilentlyOnTheClock) {
    const char* before = std::getenv("SDL_AUDIODRIVER");
    const std::string restore = before ? before : "";
    setenv("AUDIODEV", "lumo_no_such_device", 1);  // what SDL's ALSA driver opens
    for (const char* driver : {"nosuchdriver", "alsa"}) {
        SCOPED_TRACE(driver);
        setenv("SDL_AUDIODRIVER", driver, 1);
        audio::shutdown();
        audio::forceSilent(false);
        audio::resetNotices();
        const std::string wav = dir.file("nodevice.wav");
        writeWav(wav, 22050);

        testing::internal::CaptureStderr();
        player.setLooping(false);
        loadStream(wav);
        EXPECT_FALSE(audio::hasDevice());
        player.free();
        loadStream(wav);
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(lines(said), 1) << said;
        EXPECT_NE(said.find("no audio device"), std::string::npos) << said;

        at(250);
        EXPECT_NEAR(player.musicTime(), 0.25, 1.0 / 44100);
        EXPECT_FALSE(player.update());
        at(500);
        EXPECT_TRUE(player.update());
        EXPECT_EQ(uint32_t(audio::position(player.channel)), player.endPosition);
        player.free();
    }
    unsetenv("AUDIODEV");
    if (before) setenv("SDL_AUDIODRIVER", restore.c_str(), 1);
    else unsetenv("SDL_AUDIODRIVER");
}

}  // namespace
}  // namespace sound_test
