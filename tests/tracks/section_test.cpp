// The <tracks> section read as the show reads it: its tempo, its tracks in order with their
// inline keys, and its document, whose keys win for a track named in both; a recording beside a
// script that names no document is read as one.
#include "tracks/TrackSection.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "support/TestSupport.h"
#include "xml/XmlFile.h"

namespace {

TEST(TrackSection, TheDocumentsKeysWinAndItsOwnTracksFollow) {
    testing_support::ScratchDir dir;
    testing_support::writeFile(dir.file("keys.rocket"),
                               "<sync rows=\"32\"><tracks><track name=\"b\"><key row=\"8\" value=\"2\"/></track>"
                               "<track name=\"c\"><key row=\"1\" value=\"3\"/></track></tracks></sync>");
    const std::string script =
        "<demoproject>\n<tracks file=\"keys.rocket\" bpm=\"140\">\n"
        "<track name=\"a\"><key row=\"0\" value=\"1\"/></track>\n"
        "<track name=\"b\"><key row=\"0\" value=\"9\"/><key row=\"4\" value=\"9\"/></track>\n"
        "</tracks>\n</demoproject>\n";
    TiXmlDocument doc;
    ASSERT_TRUE(xml::parseText(doc, script.data(), script.size()));
    tracks::TrackSet set;
    tracks::Section section;
    std::vector<tracks::SectionProblem> problems;
    tracks::readSection(doc.RootElement(), "demotest.xml", set, section, problems, dir.path());
    EXPECT_TRUE(problems.empty()) << tracks::problemLine(problems.front());
    EXPECT_TRUE(section.present);
    EXPECT_EQ(section.line, 2);
    EXPECT_EQ(section.bpm, 140);
    EXPECT_EQ(section.rowsPerBeat, 8);
    EXPECT_EQ(section.file, "keys.rocket");
    ASSERT_EQ(set.size(), 3u);
    EXPECT_EQ(set.at(0).name(), "a");
    EXPECT_EQ(set.at(1).name(), "b");
    EXPECT_EQ(set.at(2).name(), "c");
    ASSERT_EQ(set.at(1).keys().size(), 1u);   // the document's, not the section's two
    EXPECT_EQ(set.at(1).keys()[0].row, 8u);
    EXPECT_FLOAT_EQ(set.at(0).value(5), 1);

    // Without the section: nothing, the defaults.
    TiXmlDocument none;
    ASSERT_TRUE(xml::parseText(none, "<demoproject/>", 14));
    tracks::readSection(none.RootElement(), "demotest.xml", set, section, problems, dir.path());
    EXPECT_EQ(set.size(), 0u);
    EXPECT_FALSE(section.present);
    EXPECT_EQ(section.bpm, 120);
}

TEST(TrackSection, ARecordingBesideAScriptThatNamesNoFileIsItsFile) {
    testing_support::ScratchDir dir;
    testing_support::writeFile(dir.file(tracks::kRecordedFile),
                               "<sync rows=\"4\"><tracks><track name=\"fader\"><key row=\"3\" value=\"0.5\"/></track>"
                               "</tracks></sync>");
    testing_support::writeFile(dir.file("keys.rocket"), "<sync rows=\"1\"><tracks/></sync>");
    const struct {
        const char* script;
        const char* file;     // the section's file afterwards
        bool recorded;
        size_t tracks;
    } kCases[] = {
        {"<demoproject/>", "recorded.rocket", true, 1},
        {"<demoproject><tracks bpm=\"100\"><track name=\"a\"/></tracks></demoproject>", "recorded.rocket", true, 2},
        {"<demoproject><tracks file=\"keys.rocket\"/></demoproject>", "keys.rocket", false, 0},
    };
    for (const auto& c : kCases) {
        TiXmlDocument doc;
        ASSERT_TRUE(xml::parseText(doc, c.script, std::strlen(c.script)));
        tracks::TrackSet set;
        tracks::Section section;
        std::vector<tracks::SectionProblem> problems;
        tracks::readSection(doc.RootElement(), "demotest.xml", set, section, problems, dir.path());
        EXPECT_TRUE(problems.empty()) << c.script << ": " << tracks::problemLine(problems.front());
        EXPECT_EQ(section.file, c.file) << c.script;
        EXPECT_EQ(section.recorded, c.recorded) << c.script;
        ASSERT_EQ(set.size(), c.tracks) << c.script;
        if (c.recorded) {
            EXPECT_FLOAT_EQ(set.find("fader")->value(0), 0.5f) << c.script;
        }
    }
}

// A recording beside the script that is not one to read is said in a line naming it, never
// passed over in silence: a link out of the folder, a FIFO (refused without waiting), a file
// that is not XML. Without one there is nothing to say.
TEST(TrackSection, ARecordingThatCannotBeReadIsSaid) {
    const struct {
        const char* name;
        void (*make)(const std::string& path);
        const char* says;   // "" for nothing
    } kCases[] = {
        {"none", [](const std::string&) {}, ""},
        {"a link out", [](const std::string& p) { ASSERT_EQ(symlink("/etc/hostname", p.c_str()), 0); },
         "recorded.rocket: error: recorded.rocket lies outside the show's folder"},
        {"a FIFO", [](const std::string& p) { ASSERT_EQ(mkfifo(p.c_str(), 0600), 0); }, "recorded.rocket: error: "},
        {"not XML", [](const std::string& p) { testing_support::writeFile(p, "<sync><tracks>"); },
         "recorded.rocket: error: not XML"},
    };
    for (const auto& c : kCases) {
        testing_support::ScratchDir dir;
        c.make(dir.file(tracks::kRecordedFile));
        TiXmlDocument doc;
        ASSERT_TRUE(xml::parseText(doc, "<demoproject/>", 14));
        tracks::TrackSet set;
        tracks::Section section;
        std::vector<tracks::SectionProblem> problems;
        tracks::readSection(doc.RootElement(), "demotest.xml", set, section, problems, dir.path());
        EXPECT_EQ(set.size(), 0u) << c.name;
        if (!*c.says) {
            EXPECT_TRUE(problems.empty()) << c.name;
            continue;
        }
        ASSERT_EQ(problems.size(), 1u) << c.name;
        EXPECT_EQ(tracks::problemLine(problems[0]).rfind(c.says, 0), 0u) << c.name << ": " << tracks::problemLine(problems[0]);
    }
}

}  // namespace
