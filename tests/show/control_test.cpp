// The real program driven over OSC by liblo's own client (oscsend): --osc on loopback says so at
// the start; a message to an address the script maps to a key action (skintoggle: a white skin
// that stays on at full alpha until the next press, so a slow frame cannot miss it) lights the
// picture and the next one puts it out; a message to an address mapped to a skin's alpha track
// draws the skin at the live value it carries, and holds it. In author mode F12 records that live
// value into recorded.rocket beside the script, and a capture of the next run plays it back. The scripts are 2D
// only: skins over black, read back from the window and from the capture's pictures.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <X11/keysym.h>
#include <png.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "ShowRunner.h"

namespace {

const char kScript[] =
    "<?xml version=\"1.0\" ?>\n<demoproject>\n<engineDEMO name=\"Lumo\" starttime=\"0\" mp3=\"1\" "
    "music=\"music/lumo.ogg\" loadactions=\"1\">\n</engineDEMO>\n<engine2D>\n"
    "<object name=\"mark\" class=\"skin\" z=\"20\" blendfunc=\"3\"><color r=\"1\" g=\"1\" b=\"1\"/></object>\n"
    "<object name=\"level\" class=\"skin\" z=\"21\" blendfunc=\"3\"><color r=\"1\" g=\"1\" b=\"1\"/></object>\n"
    "</engine2D>\n<greetings lang=\"en\"/>\n"
    "<controls>\n<osc path=\"/show/mark\" action=\"skintoggle\" target=\"mark\"/>\n"
    "<osc path=\"/show/level\" track=\"2d:level.alpha\"/>\n</controls>\n</demoproject>\n";

// Messages in the order sent, and the picture's brightness (0-255) each leads to: white over
// black at the skin's alpha.
struct Step {
    const char* message;
    double low, high;
};
const Step kSteps[] = {
    {"/show/mark", 200, 256},         // a press of the action lights the skin
    {"/show/mark", 0, 20},            // the next press puts it out
    {"/show/level f 1.0", 200, 256},  // the track's live value draws the other skin at full alpha
    {"/show/level f 0.5", 100, 156},  // at half
    {"/show/level f 0.0", 0, 20},     // and at 0 not at all
};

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

TEST(PerformersControl, OscMessagesFromOscsendPressAnActionAndSetATrackOnScreen) {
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

    for (const Step& step : kSteps) {
        const std::string send = "oscsend 127.0.0.1 " + port + " " + step.message;
        ASSERT_EQ(std::system(send.c_str()), 0) << send;
        const bool shown = waitFor([&] {
            const double b = middle();
            return b >= step.low && b < step.high;
        }, 30);
        EXPECT_TRUE(shown) << step.message << ": brightness " << middle() << ", not " << step.low << ".."
                           << step.high << "\n" << show.errors();
        if (!shown) show.save(window, "osc_control_fault");
    }
    show.tap(window, XK_Escape);
    EXPECT_EQ(show.wait(30), 0) << show.errors();
}

// Mean brightness (0-255) of a PNG picture, -1 when it does not read.
double pngBrightness(const std::string& path) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return -1;
    image.format = PNG_FORMAT_GRAY;
    std::vector<png_byte> grey(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, grey.data(), 0, nullptr) || grey.empty()) return -1;
    double sum = 0;
    for (png_byte b : grey) sum += b;
    return sum / double(grey.size());
}

TEST(PerformersControl, ALiveValueRecordedWithF12PlaysBackInTheNextRunsCapture) {
    ASSERT_EQ(std::system("command -v oscsend >/dev/null"), 0) << "oscsend (liblo-tools) is not installed";
    ShowRunner show;
    testing_support::writeFile(show.file("demotest.xml"), kScript);   // no <tracks>, no tracks file
    const std::string port = std::to_string(freePort());
    show.start({"--author", "--windowed", "--lang", "en", "--script", "demotest.xml", "--osc", port});
    const unsigned long window = show.findWindow("Lumo - author mode", 60);
    ASSERT_NE(window, 0u) << show.errors();
    ASSERT_TRUE(waitFor([&] { return show.errors().find("osc: listening on") != std::string::npos; }, 30))
        << show.errors();
    // Right of the middle: clear of the heads-up display and the timeline strip.
    auto picture = [&] { return show.brightness(window, 560, 250, 150, 100); };
    ASSERT_TRUE(waitFor([&] { return picture() < 20; }, 30)) << show.errors();

    show.tap(window, XK_F12);
    ASSERT_TRUE(waitFor([&] { return show.errors().find("recording: every live value") != std::string::npos; }, 30))
        << show.errors();
    ASSERT_EQ(std::system(("oscsend 127.0.0.1 " + port + " /show/level f 1.0").c_str()), 0);
    ASSERT_TRUE(waitFor([&] { return picture() > 200; }, 30)) << "the live value did not show\n" << show.errors();
    show.tap(window, XK_F12);
    const std::string saved = "recording stopped: 1 keys in 1 tracks saved to recorded.rocket";
    ASSERT_TRUE(waitFor([&] { return show.errors().find(saved) != std::string::npos; }, 30)) << show.errors();
    EXPECT_GT(picture(), 200) << "the recorded key plays on once the live value is let go";
    show.tap(window, XK_Escape);
    ASSERT_EQ(show.wait(30), 0) << show.errors();
    EXPECT_NE(testing_support::readFile(show.file("recorded.rocket")).find("2d:level.alpha"), std::string::npos);

    // The next run's capture, the script unchanged: the track's one key holds from the first row on.
    ASSERT_EQ(show.run("--lang en --script demotest.xml --from 0 --to 0.2 --fps 10 --capture rec.png"), 0)
        << testing_support::readFile(show.file("stderr.txt"));
    const std::string said = testing_support::readFile(show.file("stderr.txt"));
    EXPECT_NE(said.find("recorded.rocket beside the script is read as the tracks' file"), std::string::npos) << said;
    EXPECT_GT(pngBrightness(show.file("rec-000000.png")), 200) << said;
}

}  // namespace
