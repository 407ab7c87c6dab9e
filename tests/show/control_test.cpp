// The real program driven over OSC by liblo's own client (oscsend): --osc on loopback says so at
// the start, and a message to an address the script maps to a key action (skintoggle: a white
// skin that stays on at full alpha until the next press, so a slow frame cannot miss it) lights
// the picture, and the next message puts it out. The script is 2D only: the skin over black.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <X11/keysym.h>

#include <cstdlib>
#include <string>

#include "ShowRunner.h"

namespace {

const char kScript[] =
    "<?xml version=\"1.0\" ?>\n<demoproject>\n<engineDEMO name=\"Lumo\" starttime=\"0\" mp3=\"1\" "
    "music=\"music/lumo.ogg\" loadactions=\"1\">\n</engineDEMO>\n<engine2D>\n"
    "<object name=\"mark\" class=\"skin\" z=\"20\" blendfunc=\"3\"><color r=\"1\" g=\"1\" b=\"1\"/></object>\n"
    "</engine2D>\n<greetings lang=\"en\"/>\n"
    "<controls>\n<osc path=\"/show/mark\" action=\"skintoggle\" target=\"mark\"/>\n</controls>\n</demoproject>\n";

// A UDP port free on loopback now (taken by the show a moment later).
int freePort() {
    const int fd = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof at;
    bind(fd, reinterpret_cast<sockaddr*>(&at), sizeof at);
    getsockname(fd, reinterpret_cast<sockaddr*>(&at), &length);
    close(fd);
    return ntohs(at.sin_port);
}

TEST(PerformersControl, OscMessagesFromOscsendPressAKeyActionOnScreen) {
    ASSERT_EQ(std::system("command -v oscsend >/dev/null"), 0) << "oscsend (liblo-tools) is not installed";
    ShowRunner show;
    testing_support::writeFile(show.file("demotest.xml"), kScript);
    const std::string port = std::to_string(freePort());
    show.start({"--windowed", "--lang", "en", "--script", "demotest.xml", "--osc", port});
    const unsigned long window = show.findWindow("Lumo", 60);
    ASSERT_NE(window, 0u) << show.errors();
    ASSERT_TRUE(waitFor([&] {
        return show.errors().find("osc: listening on 127.0.0.1:" + port + " (this machine only)") != std::string::npos;
    }, 30)) << show.errors();
    auto middle = [&] { return show.brightness(window, 300, 200, 200, 200); };
    ASSERT_TRUE(waitFor([&] { return middle() < 20; }, 30)) << show.errors();

    const std::string send = "oscsend 127.0.0.1 " + port + " /show/mark";
    ASSERT_EQ(std::system(send.c_str()), 0);
    const bool lit = waitFor([&] { return middle() > 200; }, 30);
    show.save(window, "osc_skin_on");
    ASSERT_TRUE(lit) << "the skin did not show\n" << show.errors();
    ASSERT_EQ(std::system(send.c_str()), 0);   // the next press clears it
    EXPECT_TRUE(waitFor([&] { return middle() < 20; }, 30)) << show.errors();

    show.tap(window, XK_Escape);
    EXPECT_EQ(show.wait(30), 0) << show.errors();
}

}  // namespace
