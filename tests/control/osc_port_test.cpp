// The OSC port against liblo's own client (oscsend, started here): a track's live value reaching
// the track, an action; the loopback-only default; a flood of malformed datagrams.
#include "ControlFixture.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include "control/LiveControl.h"
#include "control/OscPort.h"

namespace {

// Runs oscsend (liblo-tools) to completion: ADDRESS PORT PATH TYPES VALUES...
int oscsend(const std::string& host, int port, const std::string& rest) {
    const std::string command = "oscsend " + host + " " + std::to_string(port) + " " + rest + " 2>/dev/null";
    return std::system(command.c_str());
}

// The first IPv4 address of this machine that is not a loopback one, or "".
std::string otherLocalAddress() {
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return {};
    std::string found;
    for (ifaddrs* a = list; a && found.empty(); a = a->ifa_next) {
        if (!a->ifa_addr || a->ifa_addr->sa_family != AF_INET) continue;
        const auto* in = reinterpret_cast<const sockaddr_in*>(a->ifa_addr);
        if ((ntohl(in->sin_addr.s_addr) >> 24) == 127) continue;
        char text[INET_ADDRSTRLEN] = {};
        inet_ntop(AF_INET, &in->sin_addr, text, sizeof text);
        found = text;
    }
    freeifaddrs(list);
    return found;
}

class OscPortTest : public ControlTest {
protected:
    void SetUp() override {
        ControlTest::SetUp();
        ASSERT_EQ(std::system("command -v oscsend >/dev/null"), 0) << "oscsend (liblo-tools) is not installed";
        load();
        live.open("0", false, "");   // loopback, any free port
        ASSERT_TRUE(live.osc.isOpen());
        port = live.osc.boundPort();
    }
    // Passes until `state` holds (the messages are read a pass at a time).
    bool passUntil(const std::function<bool()>& state) {
        return waitUntil([&] {
            live.pass(*engine, nullptr, nullptr, 0);
            return state();
        });
    }
    bool hasLive(const char* name) {
        const tracks::Track* t = engine->tracks.find(name);
        return t && t->hasLive();
    }

    control::LiveControl live;
    int port = 0;
};

TEST_F(OscPortTest, ATrackFromOscsendReachesTheTrackAndAnActionActs) {
    ASSERT_EQ(oscsend("127.0.0.1", port, "/lumo/white f 0.625"), 0);
    ASSERT_TRUE(passUntil([&] { return hasLive("2d:white.alpha"); }));
    EXPECT_EQ(engine->tracks.find("2d:white.alpha")->value(0), 0.625f);
    ASSERT_EQ(oscsend("127.0.0.1", port, "/flash"), 0);
    ASSERT_TRUE(passUntil([&] { return engine->flashOn[0]; }));
    EXPECT_EQ(live.oscCounts.dropped, 0);
}

TEST_F(OscPortTest, ByDefaultOnlyThisMachineIsHeard) {
    EXPECT_EQ(live.osc.boundAddress(), "127.0.0.1:" + std::to_string(port));
    EXPECT_FALSE(live.osc.opensToNetwork());
    const std::string other = otherLocalAddress();
    if (other.empty()) GTEST_SKIP() << "this machine has no address but loopback: the bound address is checked only";
    // Sent to the machine's other address first, then a marker to loopback: once the marker is in,
    // the first would have been too, had the port listened there.
    oscsend(other, port, "/lumo/white f 0.5");
    ASSERT_EQ(oscsend("127.0.0.1", port, "/flash"), 0);
    ASSERT_TRUE(passUntil([&] { return engine->flashOn[0]; }));
    EXPECT_FALSE(hasLive("2d:white.alpha")) << "a datagram to " << other << " was received";
    EXPECT_EQ(live.oscCounts.packets, 1);
}

TEST_F(OscPortTest, AFloodOfMalformedDatagramsIsDroppedAndCounted) {
    const int sender = socket(AF_INET, SOCK_DGRAM, 0);
    ASSERT_GE(sender, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(uint16_t(port));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::vector<uint8_t> junk(control::kMaxPacketBytes + 64);
    uint32_t seed = 1;
    constexpr int kFlood = 3000;
    long sent = 0;
    for (int i = 0; i < kFlood; ++i) {
        for (auto& b : junk) b = uint8_t((seed = seed * 1664525u + 1013904223u) >> 24);
        junk[0] = '/';   // looks like a message, but is not one
        const size_t size = i % 50 == 0 ? junk.size() : 1 + (seed >> 8) % 64;   // some oversized
        sent += sendto(sender, junk.data(), size, 0, reinterpret_cast<const sockaddr*>(&to), sizeof to) > 0;
        if (i % 200 == 0) live.pass(*engine, nullptr, nullptr, 0);   // the show plays on meanwhile
    }
    close(sender);
    long before = -1;   // read until the socket is empty: a full buffer would lose the marker too
    ASSERT_TRUE(passUntil([&] {
        const bool still = before == live.oscCounts.packets;
        before = live.oscCounts.packets;
        return still;
    }));
    ASSERT_EQ(oscsend("127.0.0.1", port, "/flash"), 0);
    testing::internal::CaptureStderr();
    ASSERT_TRUE(passUntil([&] { return engine->flashOn[0]; })) << sent << " sent, " << live.oscCounts.packets << " read";
    live.pass(*engine, nullptr, nullptr, 5000);   // a second later: the drops are said
    const std::string text = testing::internal::GetCapturedStderr();
    EXPECT_GT(live.oscCounts.dropped, 0);
    EXPECT_LE(live.oscCounts.dropped, sent);   // what the kernel's buffer could not hold never arrived
    EXPECT_EQ(live.oscCounts.packets, live.oscCounts.dropped + 1 + live.oscCounts.unmapped);
    EXPECT_NE(text.find("malformed, truncated or oversized packets dropped"), std::string::npos) << text;
}

}  // namespace
