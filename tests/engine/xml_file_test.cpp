// The script reader's XML loading: the same document as TinyXML's own LoadFile (line ends, errors
// and their places), read from a copy that ends in zero bytes so damaged UTF-8 at the very end
// of a file cannot lead the library past it (a fuzzing finding, kept in fuzz/corpus/objects2d).
#include <gtest/gtest.h>

#include <string>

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

}  // namespace
