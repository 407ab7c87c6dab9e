// The show as a sync-tracker editor's client, against an editor of the tests' own on 127.0.0.1:
// the greeting, the track requests in order, keys set and deleted, seeks, pause, the rows the
// show sends as it plays, a save, an editor that is not there or goes away, and hostile input.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "support/TestEditor.h"
#include "tracks/SyncClient.h"

namespace {

using testing_support::TestEditor;
using tracks::SyncClient;

// A show without a window: its tracks, a row the test moves, and what the editor asked of it.
struct FakeShow final : tracks::SyncHost {
    FakeShow() {
        for (const char* name : {"2d:white.alpha", "cam:orbit.fov", "free"}) set.add(name);
    }
    tracks::TrackSet& syncTracks() override { return set; }
    long syncTracksVersion() override { return version; }
    double syncRow() override { return row; }
    bool syncPaused() override { return paused; }
    void syncSeek(uint32_t r) override {
        seeks.push_back(r);
        row = r;
    }
    void syncPause(bool p) override {
        paused = p;
        ++pauses;
    }
    void syncSave() override { ++saves; }

    tracks::TrackSet set;
    long version = 0;
    double row = 0;
    bool paused = false;
    std::vector<uint32_t> seeks;
    int pauses = 0, saves = 0;
};

// A client on a clock of the test's own (the retry waits pass at once), and its editor.
struct Session {
    Session() : client(show, {"127.0.0.1", editor.port()}) {}
    void pump() { client.poll(nowMs += 10); }
    TestEditor::Pump pumper() {
        return [this] { pump(); };
    }
    // Started and greeted: the editor has every track's request.
    bool connect() {
        client.start(nowMs);
        return editor.acceptShow(pumper()) &&
               editor.waitFor(pumper(), [&] { return editor.trackRequests().size() == show.set.size(); });
    }
    FakeShow show;
    TestEditor editor;
    SyncClient client;
    double nowMs = 1000;
};

TEST(SyncClient, GreetsAndAsksForEveryTrackInOrder) {
    Session s;
    ASSERT_TRUE(s.connect());
    EXPECT_TRUE(s.client.connected());
    EXPECT_EQ(s.editor.trackRequests(), (std::vector<std::string>{"2d:white.alpha", "cam:orbit.fov", "free"}));
    EXPECT_EQ(s.client.tracksRequested(), 3u);
    EXPECT_FALSE(s.editor.garbled());
}

TEST(SyncClient, KeysSetAndDeletedShowInTheValuesAtOnce) {
    Session s;
    ASSERT_TRUE(s.connect());
    const tracks::Track& fov = s.show.set.at(1);
    s.editor.send(TestEditor::setKey(1, 0, 60, 2) + TestEditor::setKey(1, 64, 30, 0));
    ASSERT_TRUE(s.editor.waitFor(s.pumper(), [&] { return fov.keys().size() == 2; }));
    EXPECT_FLOAT_EQ(fov.value(32), 45);   // smooth, half-way
    EXPECT_FLOAT_EQ(fov.value(100), 30);
    s.editor.send(TestEditor::setKey(1, 64, 10, 1));   // the same row: replaced
    ASSERT_TRUE(s.editor.waitFor(s.pumper(), [&] { return fov.value(100) == 10; }));
    s.editor.send(TestEditor::deleteKey(1, 64) + TestEditor::deleteKey(1, 7));   // a row without a key: nothing
    ASSERT_TRUE(s.editor.waitFor(s.pumper(), [&] { return fov.keys().size() == 1; }));
    EXPECT_FLOAT_EQ(fov.value(100), 60);
    EXPECT_TRUE(s.show.set.at(0).keys().empty());
    EXPECT_TRUE(s.client.connected());
}

TEST(SyncClient, SeeksPausesSavesAndTellsItsRowWhilePlaying) {
    Session s;
    ASSERT_TRUE(s.connect());
    // Playing: one SET_ROW a whole row, none within it.
    for (double row : {10.2, 10.7, 11.1, 11.9, 12.0}) {
        s.show.row = row;
        s.pump();
    }
    ASSERT_TRUE(s.editor.waitFor(s.pumper(), [&] { return s.editor.rowsSent().size() >= 3; }));
    EXPECT_EQ(s.editor.rowsSent(), (std::vector<uint32_t>{10, 11, 12}));

    // The editor's row: the show seeks there and does not send it back.
    s.editor.send(TestEditor::setRow(500));
    ASSERT_TRUE(s.editor.waitFor(s.pumper(), [&] { return !s.show.seeks.empty(); }));
    EXPECT_EQ(s.show.seeks, (std::vector<uint32_t>{500}));
    s.show.row = 500.999;
    s.pump();
    s.show.row = 501;
    ASSERT_TRUE(s.editor.waitFor(s.pumper(), [&] { return s.editor.rowsSent().size() == 4; }));
    EXPECT_EQ(s.editor.rowsSent().back(), 501u);

    // Paused: the rows the show stands on are not sent; resumed, they are again.
    s.editor.send(TestEditor::pause(1));
    ASSERT_TRUE(s.editor.waitFor(s.pumper(), [&] { return s.show.paused; }));
    s.show.row = 520;
    for (int i = 0; i < 5; ++i) s.pump();
    s.editor.send(TestEditor::pause(0));
    ASSERT_TRUE(s.editor.waitFor(s.pumper(), [&] { return !s.show.paused; }));
    s.show.row = 530;
    ASSERT_TRUE(s.editor.waitFor(s.pumper(), [&] { return s.editor.rowsSent().back() == 530; }));
    EXPECT_EQ(std::count(s.editor.rowsSent().begin(), s.editor.rowsSent().end(), 520u), 0);

    s.editor.send(TestEditor::saveTracks());
    ASSERT_TRUE(s.editor.waitFor(s.pumper(), [&] { return s.show.saves == 1; }));
    EXPECT_EQ(s.show.pauses, 2);
    EXPECT_TRUE(s.client.connected());
}

TEST(SyncClient, NoEditorThenOneThatComesAndGoesIsSaidOnceEachAndRetried) {
    Session s;
    s.editor.stopListening();
    testing::internal::CaptureStderr();
    s.client.start(s.nowMs);
    for (int i = 0; i < 2000; ++i) s.pump();   // 20 s of the test's clock: several attempts
    EXPECT_EQ(s.client.state(), SyncClient::State::Waiting);

    s.editor.listenAgain();
    ASSERT_TRUE(s.editor.acceptShow(s.pumper()));
    ASSERT_TRUE(s.editor.waitFor(s.pumper(), [&] { return s.editor.trackRequests().size() == 3; }));
    s.editor.send(TestEditor::setKey(0, 4, 0.5f, 1));
    ASSERT_TRUE(s.editor.waitFor(s.pumper(), [&] { return s.show.set.at(0).keys().size() == 1; }));

    s.editor.hangUp();   // the editor goes away: the show keeps its keys
    ASSERT_TRUE(s.editor.waitFor(s.pumper(), [&] { return s.client.state() == SyncClient::State::Waiting; }));
    ASSERT_TRUE(s.editor.acceptShow(s.pumper()));   // and is back: asked for every track again
    ASSERT_TRUE(s.editor.waitFor(s.pumper(), [&] { return s.editor.trackRequests().size() == 3; }));
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(s.show.set.at(0).keys().size(), 1u);
    const std::string where = "127.0.0.1:" + std::to_string(s.editor.port());
    EXPECT_EQ(said.find("sync: no editor at " + where), 0u) << said;
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 4) << said;   // absent, connected, gone, connected
    EXPECT_NE(said.find("the editor went away"), std::string::npos) << said;
}

// The script read again makes the tracks anew: the show asks the editor for all of them again
// (on a new connection, so the indexes follow the new order), and the editor's keys come back.
TEST(SyncClient, TracksMadeAnewAreAskedForAgain) {
    Session s;
    ASSERT_TRUE(s.connect());
    s.show.set.clear();
    for (const char* name : {"free", "new:one"}) s.show.set.add(name);
    ++s.show.version;
    ASSERT_TRUE(s.editor.waitFor(s.pumper(), [&] { return s.editor.closedByShow(); }));
    ASSERT_TRUE(s.editor.acceptShow(s.pumper()));
    ASSERT_TRUE(s.editor.waitFor(s.pumper(), [&] { return s.editor.trackRequests().size() == 2; }));
    EXPECT_EQ(s.editor.trackRequests(), (std::vector<std::string>{"free", "new:one"}));
    s.editor.send(TestEditor::setKey(1, 2, 5, 0));
    ASSERT_TRUE(s.editor.waitFor(s.pumper(), [&] { return !s.show.set.at(1).keys().empty(); }));
}

TEST(SyncClient, AServerThatDoesNotGreetIsLeft) {
    for (const bool silent : {false, true}) {
        Session s;
        testing::internal::CaptureStderr();
        s.client.start(s.nowMs);
        ASSERT_TRUE(s.editor.acceptShow(s.pumper(), silent ? "" : "HTTP/1.1 400 "));
        ASSERT_TRUE(s.editor.waitFor(s.pumper(), [&] { return s.editor.closedByShow(); }));
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_NE(said.find(silent ? "no greeting" : "did not greet"), std::string::npos) << said;
        EXPECT_TRUE(s.editor.trackRequests().empty());
    }
}

// One message split over many reads is put together; a flood is taken a part a pass, and
// what a pass asks beyond keys is done once.
TEST(SyncClient, APartialMessageWaitsForItsRestAndAFloodIsTakenWhole) {
    Session s;
    ASSERT_TRUE(s.connect());
    const std::string key = TestEditor::setKey(2, 9, 1.5f, 3);
    for (char byte : key) {
        s.editor.send(std::string(1, byte));
        for (int i = 0; i < 3; ++i) s.pump();
    }
    ASSERT_TRUE(s.editor.waitFor(s.pumper(), [&] { return s.show.set.at(2).keys().size() == 1; }));
    EXPECT_FLOAT_EQ(s.show.set.at(2).value(9), 1.5f);

    constexpr uint32_t kFlood = 200000;   // 2.8 MB of keys, far more than the receive buffer
    std::string flood;
    flood.reserve(kFlood * key.size());
    for (uint32_t row = 0; row < kFlood; ++row) flood += TestEditor::setKey(0, row, float(row), 1);
    s.editor.send(flood, s.pumper());
    ASSERT_TRUE(s.editor.waitFor(s.pumper(), [&] { return s.show.set.at(0).keys().size() == kFlood; }, 120));
    EXPECT_FLOAT_EQ(s.show.set.at(0).value(1234.5), 1234.5f);

    // Seeks and saves by the thousand: a pass seeks once, to the last row, and saves once.
    std::string seeks;
    for (uint32_t row = 1; row <= 3000; ++row) seeks += TestEditor::setRow(row) + TestEditor::saveTracks();
    s.editor.send(seeks, s.pumper());
    ASSERT_TRUE(s.editor.waitFor(s.pumper(), [&] { return !s.show.seeks.empty() && s.show.seeks.back() == 3000; }));
    EXPECT_LT(s.show.seeks.size(), 1000u);
    EXPECT_LE(size_t(s.show.saves), s.show.seeks.size() + 1);
    EXPECT_TRUE(std::is_sorted(s.show.seeks.begin(), s.show.seeks.end()));
    EXPECT_TRUE(s.client.connected());
}

// Keys added before many others move them all: a pass stops once it has moved about
// kKeyMovesPerPoll keys (the message that reaches it is its last), and the rest come in later
// passes. A full track leaves the editor's new keys out with one line; the connection stays.
TEST(SyncClient, KeysAddedInReverseAreSpreadOverPassesAndAFullTrackLeavesNewKeysOut) {
    Session s;
    ASSERT_TRUE(s.connect());
    tracks::Track& big = s.show.set.at(0);
    constexpr uint32_t kAfter = 200000;   // each key added before them moves them all
    for (uint32_t k = 0; k < kAfter; ++k) big.setKey({1000 + k, 1, 0});
    std::string reverse;
    for (uint32_t row = 64; row-- > 0;) reverse += TestEditor::setKey(0, row, float(row), 0);
    s.editor.send(reverse);
    const size_t perPass = SyncClient::kKeyMovesPerPoll / kAfter + 1;
    size_t passes = 0, most = 0;
    ASSERT_TRUE(s.editor.waitFor([&] {
        const size_t before = big.keys().size();
        s.pump();
        most = std::max(most, big.keys().size() - before);
        ++passes;
    }, [&] { return big.keys().size() == kAfter + 64; }));
    EXPECT_LE(most, perPass);
    EXPECT_GE(passes, 64 / perPass);
    EXPECT_FLOAT_EQ(big.value(10), 10);

    while (big.keys().size() < tracks::kMaxKeysPerTrack) big.setKey({uint32_t(big.keys().size()) + 1000, 1, 0});
    testing::internal::CaptureStderr();
    s.editor.send(TestEditor::setKey(0, 900, 5, 0) + TestEditor::setKey(0, 901, 5, 0) +   // new rows: left out
                  TestEditor::setKey(0, 10, 7, 0) + TestEditor::setKey(1, 3, 2, 0));      // a replaced key, another track
    const bool arrived = s.editor.waitFor(s.pumper(), [&] { return !s.show.set.at(1).keys().empty(); });
    const std::string said = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(arrived);
    EXPECT_EQ(big.keys().size(), tracks::kMaxKeysPerTrack);
    EXPECT_FALSE(big.hasKeyOn(900));
    EXPECT_FLOAT_EQ(big.value(10), 7);
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_NE(said.find("track '2d:white.alpha' is full"), std::string::npos) << said;
    EXPECT_TRUE(s.client.connected());
}

// Every malformed or hostile message closes the connection with one line naming why; the show
// keeps its keys and runs on.
TEST(SyncClient, HostileMessagesCloseTheConnectionWithOneLine) {
    const struct {
        const char* what;
        std::string bytes;
        const char* said;
    } hostile[] = {
        {"unknown opcode", std::string(1, '\x09'), "an unknown message"},
        {"a name of 1 GB", std::string(1, '\x02') + TestEditor::u32(1u << 30) + "x", "a track request"},
        {"track out of range", TestEditor::setKey(3, 0, 1, 0), "a track index the show never asked for"},
        {"track 2^32-1", TestEditor::deleteKey(0xffffffffu, 0), "a track index"},
        {"NaN", TestEditor::setKeyBits(0, 0, 0x7fc00000u, 0), "not a finite number"},
        {"infinity", TestEditor::setKeyBits(0, 0, 0xff800000u, 0), "not a finite number"},
        {"key row 2^31", TestEditor::setKey(0, 0x80000000u, 1, 0), "a row past 2147483647"},
        {"deleted row 2^32-1", TestEditor::deleteKey(0, 0xffffffffu), "a row past"},
        {"seek row 2^31", TestEditor::setRow(0x80000000u), "a row past"},
        {"interpolation 4", TestEditor::setKey(0, 0, 1, 4), "interpolation must be"},
        {"interpolation 255", TestEditor::setKey(0, 0, 1, 255), "interpolation must be"},
        {"pause flag 2", TestEditor::pause(2), "a pause flag"},
        {"a good key, then garbage", TestEditor::setKey(0, 1, 1, 0) + "\xff\xff", "an unknown message"},
    };
    for (const auto& h : hostile) {
        SCOPED_TRACE(h.what);
        Session s;
        ASSERT_TRUE(s.connect());
        s.show.set.at(1).setKey({0, 7, 0});
        testing::internal::CaptureStderr();
        s.editor.send(h.bytes);
        const bool closed = s.editor.waitFor(s.pumper(), [&] { return s.editor.closedByShow(); });
        const std::string said = testing::internal::GetCapturedStderr();
        ASSERT_TRUE(closed);
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
        EXPECT_NE(said.find(h.said), std::string::npos) << said;
        EXPECT_NE(said.find("the connection is closed"), std::string::npos) << said;
        EXPECT_EQ(s.client.state(), SyncClient::State::Waiting);
        EXPECT_FLOAT_EQ(s.show.set.at(1).value(0), 7) << "the show keeps its keys";
        EXPECT_TRUE(s.show.seeks.empty());
    }
}

TEST(SyncClient, AnAddressIsHostColonPort) {
    const struct {
        const char* text;
        const char* host;   // nullptr: refused
        uint16_t port;
    } cases[] = {{"localhost:1338", "localhost", 1338}, {"10.0.0.2:80", "10.0.0.2", 80},
                 {"[fe80::1]:1338", "fe80::1", 1338}, {"editor.example:1", "editor.example", 1},
                 {"localhost", nullptr, 0},           {"::1:1338", nullptr, 0},
                 {"[::1]", nullptr, 0},               {"a b:1338", nullptr, 0},
                 {"host:-1", nullptr, 0},             {"host:1338x", nullptr, 0}};
    for (const auto& c : cases) {
        tracks::SyncAddress a;
        std::string why;
        EXPECT_EQ(tracks::parseSyncAddress(c.text, a, why), c.host != nullptr) << c.text << ": " << why;
        if (c.host) {
            EXPECT_EQ(a.host, c.host);
            EXPECT_EQ(a.port, c.port);
        } else {
            EXPECT_FALSE(why.empty());
        }
    }
}

// An editor on the IPv6 loopback is reached as one on IPv4 is: the show greets it.
TEST(SyncClient, ReachesAnEditorOnIPv6) {
    const int listener = socket(AF_INET6, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in6 a{};
    a.sin6_family = AF_INET6;
    a.sin6_addr = in6addr_loopback;
    socklen_t length = sizeof a;
    if (listener < 0 || bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(listener, 1) != 0 ||
        getsockname(listener, reinterpret_cast<sockaddr*>(&a), &length) != 0) {
        if (listener >= 0) close(listener);
        GTEST_SKIP() << "no IPv6 loopback here";
    }
    FakeShow show;
    SyncClient client(show, {"::1", ntohs(a.sin6_port)});
    ASSERT_TRUE(client.start(0));
    const int editor = accept(listener, nullptr, nullptr);   // the kernel has made the connection
    ASSERT_GE(editor, 0);
    std::string got;
    for (int pass = 0; pass < 5000 && got.size() < 19; ++pass) {
        client.poll(pass);
        char buffer[64];
        const ssize_t n = recv(editor, buffer, sizeof buffer, MSG_DONTWAIT);
        if (n > 0) got.append(buffer, size_t(n));
        usleep(1000);
    }
    EXPECT_EQ(got, "hello, synctracker!");
    EXPECT_EQ(client.state(), SyncClient::State::Greeting);
    close(editor);
    close(listener);
}

// A name that cannot be found costs one line and no attempts.
TEST(SyncClient, AnUnknownHostIsSaidAndLeft) {
    FakeShow show;
    SyncClient client(show, {"no-such-host.invalid", 1338});
    testing::internal::CaptureStderr();
    EXPECT_FALSE(client.start(0));
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("cannot find the editor's host no-such-host.invalid:1338"), std::string::npos) << said;
    EXPECT_EQ(client.state(), SyncClient::State::Off);
    client.poll(1e9);
    EXPECT_EQ(client.state(), SyncClient::State::Off);
}

}  // namespace
