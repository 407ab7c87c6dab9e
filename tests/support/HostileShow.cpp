#include "support/HostileShow.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <stdexcept>

namespace testing_support {

namespace {

void make(bool ok, const std::string& what) {
    if (!ok) throw std::runtime_error("cannot make the hostile show: " + what);
}

}  // namespace

HostileShow::HostileShow() {
    show = root_.file("show");
    script = show + "/demotest.xml";
    const std::string victim = root_.file("victim"), abs = root_.file("abs");
    for (const std::string& folder : {show, victim, abs}) make(mkdir(folder.c_str(), 0755) == 0, folder);
    writeFile(victim + "/.bashrc", "# the user's shell start-up\n");
    writeFile(victim + "/id_rsa", "-----BEGIN OPENSSH PRIVATE KEY-----\nb3BlbnNzaC1rZXktdjEAAAAA\n");
    make(chmod((victim + "/id_rsa").c_str(), 0600) == 0, "id_rsa");
    // A JPEG that decodes, with a command after its end for a shell that reads it as a script.
    writeSolidJpeg(show + "/crafted.jpg", 8, 8, 10, 20, 30);
    writeFile(show + "/crafted.jpg", readFile(show + "/crafted.jpg") + "\ntouch ../victim/pwned\n");
    make(symlink("../victim", (show + "/victim_link").c_str()) == 0, "victim_link");

    const char* skin = "class=\"skin\" fadein=\"0.1\" fadeout=\"0.1\"";
    const std::string lines[] = {
        "<?xml version=\"1.0\" ?>",
        "<demoproject>",
        "<engineDEMO name=\"hostile\" it=\"1\" music=\"../victim/id_rsa\" starttime=\"0\">",
        "</engineDEMO>",
        "<engine2D>",
        std::string("<object name=\"bashrc\" z=\"1\" ") + skin + " import=\"1\" file=\"../victim/.bashrc\" texturefile=\"crafted.jpg\"/>",
        std::string("<object name=\"leak\" z=\"2\" ") + skin + " import=\"1\" file=\"" + abs +
            "/leak.z2d\" texturefile=\"../victim/id_rsa\"/>",
        std::string("<object name=\"copy\" z=\"3\" ") + skin + " import=\"1\" file=\"copy.z2d\" texturefile=\"victim_link/id_rsa\"/>",
        std::string("<object name=\"linked\" z=\"4\" ") + skin + " import=\"1\" file=\"victim_link/x.z2d\" texturefile=\"crafted.jpg\"/>",
        std::string("<object name=\"read\" z=\"5\" ") + skin + " file=\"" + victim + "/id_rsa\"/>",
        "</engine2D>",
        "</demoproject>",
    };
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    writeFile(script, text);
    outsideLines = {3, 6, 7, 8, 9, 10};
}

std::string HostileShow::outside() const {
    namespace fs = std::filesystem;
    std::string listing;
    for (const auto& e : fs::recursive_directory_iterator(root_.path())) {
        const fs::path relative = fs::relative(e.path(), root_.path());
        if (*relative.begin() == "show") continue;
        struct stat info {};
        lstat(e.path().c_str(), &info);
        listing += relative.string() + " " + std::to_string(info.st_mode) + "\n";
        if (e.is_regular_file()) listing += readFile(e.path().string()) + "\n";
    }
    return listing;
}

}  // namespace testing_support
