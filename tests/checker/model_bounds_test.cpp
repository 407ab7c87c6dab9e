// lumo --check tells each model's size, in its file's units and as drawn, so an author finds its
// scale (or fit) without other tools; the notes are no problems.
#include <gtest/gtest.h>

#include <string>

#include "RunChecker.h"
#include "scene3d/TinyGltf.h"
#include "support/TestSupport.h"

namespace {

TEST(ModelBounds, EachModelsSizeIsANoteOnItsLine) {
    testing_support::ScratchDir dir;
    scenetest::TinyGltf g;
    g.quad(500, 300, 0, 100, 0);   // 200 x 200 units around (500, 300, 0)
    const std::string file = g.write(dir.path(), "far", "\"materials\":[{}]");
    testing_support::writeFile(dir.file("demotest.xml"),
                               "<?xml version=\"1.0\" ?>\n<demoproject>\n<engineDEMO name=\"t\"/>\n<engine2D/>\n"
                               "<engine3D>\n<scene name=\"s\">\n<model file=\"" + file +
                                   "\" scale=\"0.01\"/>\n<model file=\"" + file +
                                   "\" fit=\"1.5\"/>\n</scene>\n</engine3D>\n</demoproject>\n");
    const Checked c = runChecker(dir.file("demotest.xml"));
    const std::string where = dir.file("demotest.xml");
    EXPECT_NE(c.text.find(where + ":7: note: model 'far.gltf' measures 200 x 200 x 0 in its file's units (from 400 "
                                  "200 0 to 600 400 0); drawn, its largest side is 2 scene units"),
              std::string::npos)
        << c.text;
    EXPECT_NE(c.text.find(where + ":8: note: model 'far.gltf' measures 200 x 200 x 0 in its file's units (from 400 "
                                  "200 0 to 600 400 0); drawn, its largest side is 1.5 scene units"),
              std::string::npos)
        << c.text;
    EXPECT_EQ(c.counts.errors, 0) << c.text;
    EXPECT_EQ(c.text.find("warning: <model"), std::string::npos) << c.text;
}

}  // namespace
