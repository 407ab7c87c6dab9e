// The script reader's XML loading: the same document as TinyXML's own LoadFile (line ends, errors
// and their places), read from a copy that ends in zero bytes so damaged UTF-8 at the very end
// of a file cannot lead the library past it (a fuzzing finding, kept in fuzz/corpus/objects2d).
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "support/TestSupport.h"
#include "xml/XmlFile.h"

namespace {

std::string printed(const TiXmlDocument& doc) {
    TiXmlPrinter printer;
    doc.Accept(&printer);
    return printer.CStr();
}

TEST(XmlFile, ReadsAsTinyXmlReadsAndStopsAtDamagedEnds) {
    testing_support::ScratchDir dir;
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"plain", "<?xml version=\"1.0\" ?>\n<demoproject><engineDEMO name=\"a\"/></demoproject>\n"},
        {"crlf", "<a>\r\n<b x=\"1\"/>\r\n<c>one\r\ntwo\rthree</c>\r\n</a>\r\n"},
        {"zero inside", std::string("<a><b/></a>\0<c/>", 16)},
        {"unclosed", "<a>\n<b>\n</a>\n"},
        {"empty", ""},
        {"utf-8 lead bytes at the end", "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<a b=\"\xd8\xd8\xd8"},
    };
    for (const auto& c : cases) {
        const std::string path = dir.file("case.xml");
        testing_support::writeFile(path, c.bytes);
        TiXmlDocument ours, theirs;
        const bool read = xml::loadFile(ours, path.c_str());
        EXPECT_EQ(read, !ours.Error()) << c.name;
        if (std::string(c.name).find("utf-8") != std::string::npos) {
            EXPECT_FALSE(read) << c.name;
            continue;
        }
        EXPECT_EQ(read, theirs.LoadFile(path.c_str())) << c.name;
        EXPECT_EQ(ours.ErrorId(), theirs.ErrorId()) << c.name;
        EXPECT_EQ(ours.ErrorRow(), theirs.ErrorRow()) << c.name;
        EXPECT_EQ(ours.ErrorCol(), theirs.ErrorCol()) << c.name;
        EXPECT_EQ(printed(ours), printed(theirs)) << c.name;
    }
    TiXmlDocument missing;
    EXPECT_FALSE(xml::loadFile(missing, dir.file("absent.xml").c_str()));
    EXPECT_EQ(missing.ErrorId(), int(TiXmlBase::TIXML_ERROR_OPENING_FILE));
}

std::string repeated(const std::string& piece, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += piece;
    return out;
}

// Elements nested past the bound are refused before the library (which recurses a level at a
// time) sees them, at the line and column of the first one too deep; what only looks nested
// (comments, CDATA, quoted values, unknown tags) is not counted, and deep is fine up to the bound.
TEST(XmlFile, NestingPastTheBoundIsRefusedAtItsPlace) {
    const std::string open = repeated("<a>", 256), close = repeated("</a>", 256);
    const struct {
        const char* name;
        std::string text;
        int row;      // 0: it parses
        int column;
    } cases[] = {
        {"at the bound", open + close, 0, 0},
        {"one past the bound", "<r>\n" + repeated("<a>", 255) + "<b x='1'>" + "</b>" + close, 2, 766},
        {"the hostile script",
         "<demoproject><engineDEMO name=\"t\" loadactions=\"1\"/>\n" + repeated("<a>", 200000) +
             repeated("</a>", 200000) + "</demoproject>",
         2, 766},
        {"empty elements side by side", "<r>" + repeated("<a/>", 5000) + "</r>", 0, 0},
        {"siblings", "<r>" + repeated("<a>x</a>", 5000) + "</r>", 0, 0},
        {"in a comment", "<r><!--" + repeated("<a>", 1000) + "--></r>", 0, 0},
        {"in CDATA", "<r><![CDATA[" + repeated("<a>", 1000) + "]]></r>", 0, 0},
        {"in quoted values", "<r>" + repeated("<a v='></a><a>'/>", 1000) + "</r>", 0, 0},
        {"in unknown tags", "<r>" + repeated("<!x <a> >", 1000) + "</r>", 0, 0},
        {"closes hidden by damaged UTF-8", "<?xml version='1.0'?><r>" + repeated("<a>\xc3</a>", 300), 1, 2065},
        {"closes hidden by an entity", "<r>" + repeated("<a>&#<#1;/a>", 300), 1, 3064},
    };
    for (const auto& c : cases) {
        TiXmlDocument doc;
        xml::Fault fault;
        const bool read = xml::parseText(doc, c.text.data(), c.text.size(), &fault);
        if (c.row == 0) {
            EXPECT_TRUE(read || !fault.tooDeep) << c.name << ": " << fault.text;
            continue;
        }
        EXPECT_FALSE(read) << c.name;
        EXPECT_TRUE(doc.Error()) << c.name;
        EXPECT_TRUE(fault.tooDeep) << c.name << ": " << fault.text;
        EXPECT_EQ(fault.row, c.row) << c.name;
        EXPECT_EQ(fault.column, c.column) << c.name;
        EXPECT_NE(fault.text.find("nested more than 256 deep"), std::string::npos) << fault.text;
    }
}

// The library's own element depth in what it parsed (the elements it began, even one whose
// start tag it gave up on).
int parsedDepth(const TiXmlNode* node) {
    int deepest = 0;
    for (const TiXmlNode* child = node->FirstChild(); child; child = child->NextSibling())
        if (child->ToElement()) deepest = std::max(deepest, 1 + parsedDepth(child));
    return deepest;
}

// The walk before the parse against the parse itself, on texts made of the pieces that move a
// parser through XML: the walk never counts less nesting than the library builds, and exactly
// as much on what parses (an element the library began but could not open is one more).
TEST(XmlFile, TheNestingWalkFollowsTheLibrary) {
    const std::vector<std::string> pieces = {
        "<a>", "</a>", "<a/>", "<b x='1'>", "</b>", "<c y=\"", "\"", "'", ">", "/>", "<", "</", " ",
        "\n", "<!--", "-->", "<![CDATA[", "]]>", "<!DOCTYPE d [", "]>", "<?pi ", "?>", "&#x", "&#",
        "&amp;", "x", ";", "1", "=", "\xc3", "\xe2", "\xf0", "\xef\xbb\xbf", "text", "<_z>", "</_z>",
        "<?xml version='1.0'?>", "<?xml encoding=\"latin1\"?>", "<?xml version=\"1\" encoding='utf-8'?>",
    };
    std::mt19937 random(30);
    int parsed = 0;
    for (int round = 0; round < 20000; ++round) {
        std::string text;
        const int count = 1 + int(random() % 60);
        for (int i = 0; i < count; ++i) text += pieces[random() % pieces.size()];
        text.append(xml::PADDING, '\0');
        const TiXmlEncoding encoding = xml::Nesting::encodingOf(text.c_str());
        TiXmlDocument doc;
        doc.Parse(text.c_str(), nullptr, encoding);
        const int built = parsedDepth(&doc);
        int walked = 0;
        while (xml::Nesting::tooDeepAt(text.c_str(), encoding, walked) != std::string::npos) ++walked;
        EXPECT_GE(walked + 1, built) << text;
        if (!doc.Error()) {
            ++parsed;
            EXPECT_LE(walked, built) << text;
        }
    }
    EXPECT_GT(parsed, 100);   // the pieces make documents that parse, not only broken ones
}

}  // namespace
