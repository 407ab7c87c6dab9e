#include "tracks/Track.h"
#include "tracks/TrackDocument.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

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

TEST(Track, RefusedKeysAndNames) {
    EXPECT_EQ(tracks::keyProblem(0, 1, 0), nullptr);
    EXPECT_NE(tracks::keyProblem(-1, 1, 0), nullptr);
    EXPECT_NE(tracks::keyProblem(2147483648.0, 1, 0), nullptr);
    EXPECT_NE(tracks::keyProblem(1.5, 1, 0), nullptr);
    EXPECT_NE(tracks::keyProblem(1, NAN, 0), nullptr);
    EXPECT_NE(tracks::keyProblem(1, 1, 4), nullptr);
    EXPECT_NE(tracks::nameProblem(""), nullptr);
    EXPECT_NE(tracks::nameProblem(std::string(256, 'a')), nullptr);
    TrackSet set;
    EXPECT_EQ(set.add(""), nullptr);
    EXPECT_EQ(set.add("a"), set.add("a"));
    EXPECT_EQ(set.size(), 1u);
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

TEST(TrackDocument, ProblemsCarryTheirLine) {
    struct Case { const char* text; bool ok; int line; };
    const Case cases[] = {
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
