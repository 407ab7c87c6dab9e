#include "tracks/Track.h"
#include "tracks/StreamedDocument.h"
#include "tracks/TrackDocument.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "xml/XmlFile.h"

namespace {

using tracks::Key;
using tracks::Track;
using tracks::TrackSet;

TEST(Track, EachInterpolationBetweenTwoKeys) {
    struct Case { uint8_t mode; double row; float expected; };
    const Case cases[] = {
        {0, 5, 10}, {1, 5, 15}, {2, 5, 15}, {3, 5, 12.5f},
        {1, 2.5, 12.5f}, {2, 2.5, 10 + 10 * 0.15625f}, {3, 2.5, 10 + 10 * 0.0625f},
        {1, 0, 10}, {1, 10, 20}, {1, -3, 10}, {1, 99, 20},
    };
    for (const Case& c : cases) {
        Track t("x");
        t.setKey({0, 10, c.mode});
        t.setKey({10, 20, 0});
        EXPECT_FLOAT_EQ(t.valueAt(c.row), c.expected) << "mode " << int(c.mode) << " row " << c.row;
    }
}

TEST(Track, KeysStaySortedOneARowAndTheHintFollowsAnyOrderOfRows) {
    Track t("x");
    for (uint32_t r : {40u, 0u, 20u, 20u, 30u, 10u}) t.setKey({r, float(r), 1});
    ASSERT_EQ(t.keys().size(), 5u);
    for (size_t i = 1; i < t.keys().size(); ++i) EXPECT_LT(t.keys()[i - 1].row, t.keys()[i].row);
    for (double row : {35.0, 1.0, 39.5, 12.25, 12.5, 13.0, 0.0, 40.0})
        EXPECT_FLOAT_EQ(t.valueAt(row), float(row)) << row;
    EXPECT_TRUE(t.deleteKey(20));
    EXPECT_FALSE(t.deleteKey(20));
    EXPECT_FLOAT_EQ(t.valueAt(20), 20);   // still linear from 10 to 30
    t.setLive(7);
    EXPECT_FLOAT_EQ(t.value(3), 7);
    t.clearLive();
    EXPECT_FLOAT_EQ(t.value(3), 3);
}

// Keys put all at once (a file's) end as the same keys put one by one would: any order, a row
// twice (the last wins), over keys the track has.
TEST(Track, KeysPutAtOnceEndAsKeysPutOneByOne) {
    std::mt19937 random(6);
    for (int round = 0; round < 200; ++round) {
        Track once("x"), oneByOne("x");
        std::vector<Key> first, second;
        for (int i = int(random() % 20); i > 0; --i) first.push_back({uint32_t(random() % 16), float(random() % 100), 0});
        for (int i = int(random() % 40); i > 0; --i) second.push_back({uint32_t(random() % 16), float(random() % 100), 1});
        for (const std::vector<Key>* keys : {&first, &second}) {
            once.setKeys(*keys);
            for (const Key& k : *keys) oneByOne.setKey(k);
        }
        ASSERT_EQ(once.keys().size(), oneByOne.keys().size());
        for (size_t i = 0; i < once.keys().size(); ++i) {
            EXPECT_EQ(once.keys()[i].row, oneByOne.keys()[i].row);
            EXPECT_EQ(once.keys()[i].value, oneByOne.keys()[i].value);
            EXPECT_EQ(once.keys()[i].interpolation, oneByOne.keys()[i].interpolation);
        }
    }
}

TEST(Track, RefusedKeysAndNames) {
    EXPECT_EQ(tracks::keyProblem(0, 1, 0), nullptr);
    EXPECT_NE(tracks::keyProblem(-1, 1, 0), nullptr);
    EXPECT_NE(tracks::keyProblem(2147483648.0, 1, 0), nullptr);
    EXPECT_NE(tracks::keyProblem(1.5, 1, 0), nullptr);
    EXPECT_NE(tracks::keyProblem(1, NAN, 0), nullptr);
    EXPECT_NE(tracks::keyProblem(1, 1, 4), nullptr);
    EXPECT_NE(tracks::nameProblem(""), nullptr);
    EXPECT_NE(tracks::nameProblem(std::string(256, 'a')), nullptr);
    // A name is saved in a document that says utf-8: it must be UTF-8 to read back as it was.
    const struct {
        const char* name;
        bool ok;
    } names[] = {
        {"2d:caf\xc3\xa9.alpha", true}, {"\xe2\x82\xac", true}, {"\xf0\x9f\x8e\xb5", true},
        {"\xcc", false},              // a lone lead byte (a Latin-1 document's letter)
        {"a\xc3", false},             // cut short
        {"\xc0\xaf", false},          // an overlong '/'
        {"\xed\xa0\x80", false},      // a surrogate
        {"\xf4\x90\x80\x80", false},  // past U+10FFFF
        {"\x80", false},              // a continuation alone
    };
    for (const auto& n : names) EXPECT_EQ(tracks::nameProblem(n.name) == nullptr, n.ok) << n.name;
    TrackSet set;
    EXPECT_EQ(set.add(""), nullptr);
    EXPECT_EQ(set.add("a"), set.add("a"));
    EXPECT_EQ(set.size(), 1u);
}

// A document without an encoding reads its bytes as they are: a name that is no UTF-8 is refused at
// its line, so that what was read can be saved and read back (it was saved unreadable).
TEST(TrackDocument, ANameThatIsNoUtf8IsRefusedAtItsLine) {
    const std::string text = "<sync>\n<tracks><track name=\"\xcc\"></track><track name=\"ok\"/></tracks></sync>";
    TrackSet set;
    uint32_t rows = 0;
    std::vector<tracks::DocumentProblem> problems;
    tracks::readDocument(text.data(), text.size(), set, rows, problems);
    EXPECT_EQ(set.size(), 1u);
    ASSERT_FALSE(problems.empty());
    EXPECT_EQ(problems[0].line, 2);
    EXPECT_NE(problems[0].text.find("not UTF-8"), std::string::npos) << problems[0].text;
}

TEST(TrackDocument, WrittenThenReadGivesTheSameKeys) {
    TrackSet set;
    set.add("cam:orbit.fov")->setKey({0, 60, 2});
    set.add("cam:orbit.fov")->setKey({64, 30.125f, 0});
    set.add("a<b&\"c\"");
    set.add("2d:caf\xc3\xa9.alpha");   // UTF-8 stays as it is
    const std::string text = tracks::documentText(set, 128);
    TrackSet back;
    uint32_t rows = 0;
    std::vector<tracks::DocumentProblem> problems;
    ASSERT_TRUE(tracks::readDocument(text.data(), text.size(), back, rows, problems)) << text;
    EXPECT_TRUE(problems.empty());
    EXPECT_EQ(rows, 128u);
    ASSERT_EQ(back.size(), 3u);
    EXPECT_EQ(back.at(1).name(), "a<b&\"c\"");
    EXPECT_EQ(back.at(2).name(), "2d:caf\xc3\xa9.alpha");
    ASSERT_EQ(back.at(0).keys().size(), 2u);
    EXPECT_EQ(back.at(0).keys()[1].row, 64u);
    EXPECT_EQ(back.at(0).keys()[1].value, 30.125f);
    EXPECT_EQ(back.at(0).keys()[0].interpolation, 2);
}

std::string keysDocument(const std::vector<uint32_t>& rows) {
    std::string text = "<sync><tracks>\n<track name=\"a\">\n";
    for (size_t i = 0; i < rows.size(); ++i)
        text += "<key row=\"" + std::to_string(rows[i]) + "\" value=\"" + std::to_string(i) + "\"/>\n";
    return text + "</track></tracks></sync>\n";
}

// A document's keys in any order: sorted, the last of a row kept; a fault that repeats is said
// once at its first line and counted after (a reversed file of 262,144 keys is two lines, not
// 262,144); keys past a track's bound are left out with one error.
TEST(TrackDocument, KeysInAnyOrderAreSortedAndRepeatedFaultsCounted) {
    std::vector<uint32_t> reversed, past;
    for (uint32_t r = 5; r > 0; --r) reversed.push_back(r);
    for (uint32_t r = uint32_t(tracks::kMaxKeysPerTrack) + 1; r > 0; --r) past.push_back(r);
    const struct {
        const char* name;
        std::vector<uint32_t> rows;
        std::vector<uint32_t> rowsRead;
        std::vector<float> valuesRead;     // of the first keys read
        std::vector<std::string> said;     // "LINE: text" of each problem, in part
        bool ok = true;
    } cases[] = {
        {"reversed", reversed, {1, 2, 3, 4, 5}, {4, 3, 2, 1, 0},
         {"4: key on row 4 comes after row 5", "2: 3 more keys out of row order"}},
        {"a row thrice", {7, 7, 7}, {7}, {2}, {"4: two keys on row 7", "2: 1 more rows with two keys"}},
        {"mixed", {3, 1, 3, 2}, {1, 2, 3}, {1, 3, 2}, {"4: key on row 1 comes after row 3", "2: 1 more keys out"}},
        {"past the bound, reversed", past, {2, 3}, {262143, 262142},
         {"4: key on row 262144 comes after", "262147: too many keys", "2: 262142 more keys out of row order"}, false},
    };
    for (const auto& c : cases) {
        const std::string text = keysDocument(c.rows);
        TrackSet set;
        uint32_t rows = 0;
        std::vector<tracks::DocumentProblem> problems;
        EXPECT_EQ(tracks::readDocument(text.data(), text.size(), set, rows, problems), c.ok) << c.name;
        ASSERT_EQ(set.size(), 1u) << c.name;
        const std::vector<Key>& keys = set.at(0).keys();
        EXPECT_EQ(keys.size(), c.name == std::string("past the bound, reversed") ? tracks::kMaxKeysPerTrack
                                                                                 : c.rowsRead.size()) << c.name;
        for (size_t i = 0; i < c.rowsRead.size() && i < keys.size(); ++i) {
            EXPECT_EQ(keys[i].row, c.rowsRead[i]) << c.name << " key " << i;
            EXPECT_EQ(keys[i].value, c.valuesRead[i]) << c.name << " key " << i;
        }
        ASSERT_EQ(problems.size(), c.said.size()) << c.name << ": " << problems.front().text;
        for (size_t i = 0; i < problems.size(); ++i) {
            const std::string line = std::to_string(problems[i].line) + ": " + problems[i].text;
            EXPECT_EQ(line.rfind(c.said[i], 0), 0u) << c.name << ": " << line;
        }
    }
}

std::string described(const TrackSet& set, uint32_t rows, const std::vector<tracks::DocumentProblem>& problems, bool ok) {
    std::string out = "rows " + std::to_string(rows) + (ok ? " ok\n" : " not ok\n");
    for (size_t i = 0; i < set.size(); ++i) {
        out += set.at(i).name() + ":";
        for (const Key& k : set.at(i).keys())
            out += " " + std::to_string(k.row) + "=" + std::to_string(k.value) + "/" + std::to_string(k.interpolation);
        out += "\n";
    }
    for (const auto& p : problems) out += std::to_string(p.line) + (p.error ? " error " : " warning ") + p.text + "\n";
    return out;
}

// Most documents are read without the XML library's nodes (two million keys are 1.2 GB of them):
// on documents made of the pieces of keys documents, right and wrong, that reading gives the
// same tracks, keys and problems as reading the library's nodes, and gives up on what the
// library does not parse (calling it broken only where the library fails too).
TEST(TrackDocument, ReadWithoutTheLibrarysNodesAsWithThem) {
    const char* pieces[] = {
        "<sync rows=\"8\">", "<sync>", "<tracks>", "</tracks>", "<track name=\"a\">", "<track name=\"b\">", "<track>",
        "</track>", "<key row=\"1\" value=\"2\"/>", "<key row=\"3\" value=\"x\"/>", "<key row=\"2\" value=\"5\"/>",
        "<key row=\"0\" value=\"1\" interpolation=\"2\"/>", "<key row=\"1\"\nvalue=\"9\"/>", "<other/>", "<!-- c -->",
        "</sync>", "\n", "<song/>", "<key row='5' row='6' value='1'/>", "text", "<?xml version='1.0'?>", "&amp;",
        "<key row=\"7\" value=\"1\"></key>", "<track name=\"a\"/>", "<tracks/>", " ", "<a>", "</a>", "\xc3",
    };
    std::mt19937 random(30);
    int walked = 0;
    for (int round = 0; round < 20000; ++round) {
        std::string text = random() % 2 ? "<sync rows=\"4\">\n<tracks>\n" : "";
        for (int i = 1 + int(random() % 30); i > 0; --i) text += pieces[random() % (sizeof pieces / sizeof *pieces)];
        if (random() % 2) text += "</tracks></sync>";
        TrackSet streamed, parsed;
        uint32_t streamedRows = 0, parsedRows = 0;
        std::vector<tracks::DocumentProblem> streamedSaid, parsedSaid;
        bool streamedOk = true;
        TiXmlDocument doc;
        const bool parses = xml::parseText(doc, text.data(), text.size());
        int brokenLine = 0;
        if (!tracks::readStreamed(text.data(), text.size(), streamed, streamedRows, streamedSaid, streamedOk,
                                  &brokenLine)) {
            EXPECT_TRUE(brokenLine == 0 || !parses) << "said broken, but the library reads it: " << text;
            continue;
        }
        ++walked;
        ASSERT_TRUE(parses) << text;
        const bool parsedOk = tracks::readParsed(doc, parsed, parsedRows, parsedSaid);
        EXPECT_EQ(described(streamed, streamedRows, streamedSaid, streamedOk),
                  described(parsed, parsedRows, parsedSaid, parsedOk)) << text;
    }
    EXPECT_GT(walked, 1000);
}

// A large document broken at its end is said at the line where it breaks, in our words: the
// library's would cost all of it in its nodes first. A small one keeps the library's words.
TEST(TrackDocument, ALargeBrokenDocumentIsSaidWhereItBreaks) {
    std::vector<uint32_t> rows;
    for (uint32_t r = 0; r < 60000; ++r) rows.push_back(r);
    const std::string large = keysDocument(rows) + "<broken", small = keysDocument({1, 2}) + "<broken";
    for (const std::string* text : {&large, &small}) {
        TrackSet set;
        uint32_t count = 0;
        std::vector<tracks::DocumentProblem> problems;
        EXPECT_FALSE(tracks::readDocument(text->data(), text->size(), set, count, problems));
        ASSERT_EQ(problems.size(), 1u);
        EXPECT_EQ(problems[0].text.rfind("not XML: ", 0), 0u) << problems[0].text;
        EXPECT_EQ(set.size(), 0u);
        if (text == &large) {
            EXPECT_EQ(problems[0].text, "not XML: the document breaks off here");
            EXPECT_EQ(problems[0].line, 60004);
        }
    }
}

TEST(TrackDocument, ProblemsCarryTheirLine) {
    std::string deep = "<sync>\n<tracks>";   // refused before the XML library recurses through it
    for (int i = 0; i < 150000; ++i) deep += "<track name=\"a\">";
    struct Case { const char* text; bool ok; int line; };
    const Case cases[] = {
        {deep.c_str(), false, 2},
        {"<sync><tracks>\n<track name=\"a\">\n<key row=\"1\" value=\"x\"/></track></tracks></sync>", false, 3},
        {"<sync><tracks>\n<track name=\"a\">\n<key row=\"1\" value=\"1\" interpolation=\"7\"/></track></tracks></sync>", false, 3},
        {"<sync><tracks>\n<track>\n</track></tracks></sync>", false, 2},
        {"<nosync/>", false, 1},
        {"<sync><tracks><track name=\"a\">\n<key row=\"5\" value=\"1\"/>\n<key row=\"2\" value=\"1\"/></track></tracks></sync>", true, 3},
        {"<sync><tracks", false, 1},
    };
    for (const Case& c : cases) {
        TrackSet set;
        uint32_t rows = 0;
        std::vector<tracks::DocumentProblem> problems;
        EXPECT_EQ(tracks::readDocument(c.text, std::strlen(c.text), set, rows, problems), c.ok) << c.text;
        ASSERT_FALSE(problems.empty()) << c.text;
        EXPECT_EQ(problems[0].line, c.line) << c.text;
    }
}

}  // namespace
