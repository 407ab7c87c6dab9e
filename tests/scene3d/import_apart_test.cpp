// Model files are read by the importer in a process of its own: whatever a file does to it, or
// whatever the importer does, the model costs one line naming the file and the script line, and
// the rest of the scene is drawn. The files are made here; the importer's misdeeds are played by
// small scripts standing in for it ($LUMO_IMPORTER).
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "HostileModels.h"
#include "SceneFixture.h"

namespace scenetest {
namespace {

// A blue box in front of the camera and, on line 7 of the script, the model.
std::string sceneBeside(const std::string& file) {
    return "<scene name=\"s\" background=\"1 0 0\">\n"
           "<object kind=\"box\" size=\"2\" color=\"0 0 1\" lit=\"0\" />\n"
           "<model name=\"malo\" file=\"" + file + "\" />\n"
           "<camera name=\"front\" path=\"fixed\" pos=\"0 0 6\" target=\"0 0 0\" /></scene>";
}
constexpr const char* MODEL_LINE = "line 7";   // four lines of the project before engine3D's body

int lines(const std::string& text) {
    int n = 0;
    for (char c : text) n += c == '\n';
    return n;
}

class ImportApart : public SceneEngine {
protected:
    void TearDown() override {
        unsetenv("LUMO_IMPORTER");
        unsetenv("LUMO_IMPORT_SECONDS");
        SceneEngine::TearDown();
    }

    // Loads the scene with the model; the model costs exactly one line saying `expected`, and
    // the box is drawn (in the show, and the engine's check says the same at the same line).
    void expectSkipped(const std::string& file, const std::string& expected) {
        testing::internal::CaptureStderr();
        load(sceneBeside(file));
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(lines(err), 1) << file << ": " << err;
        EXPECT_NE(err.find(MODEL_LINE), std::string::npos) << err;
        EXPECT_NE(err.find(file), std::string::npos) << err;
        EXPECT_NE(err.find(expected), std::string::npos) << err;
        EXPECT_EQ(zylGetThingType("malo"), 0) << "the model is skipped: " << file;
        zylSetActiveCamera("front");
        renderWhole();
        EXPECT_TRUE(near(rgbAt(400, 300), {0, 0, 255})) << "the rest of the scene draws: " << file;
        EXPECT_TRUE(near(rgbAt(100, 300), {255, 0, 0})) << "and its background: " << file;

        struct Said {
            int line = 0;
            std::string text;
        } said;
        const int faults = zylCheckXMLScript(scratchFile("demotest.xml").c_str(), [](int line, int, const char* text, void* user) {
            auto& s = *static_cast<Said*>(user);
            s.line = line, s.text += text;
        }, nullptr, &said);
        EXPECT_EQ(faults, 1) << file;
        EXPECT_EQ(said.line, 7) << file;
        EXPECT_NE(said.text.find(expected), std::string::npos) << said.text;
    }

    // A stand-in importer: a shell script of these lines.
    void importerDoing(const std::string& body) {
        const std::string path = scratchFile("importer.sh");
        testing_support::writeFile(path, "#!/bin/sh\n" + body + "\n");
        ASSERT_EQ(chmod(path.c_str(), 0755), 0);
        setenv("LUMO_IMPORTER", path.c_str(), 1);
    }
};

// The file from the fuzzer that aborted the importer library (and, before, the show) in one run.
std::string abortingPly() {
    std::ifstream in(DEMO_SOURCE_DIR "/fuzz/corpus/model/ply_triangulate_assert_aborts.ply", std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return bytes.substr(1);   // the harness's first byte chose the PLY kind
}

TEST_F(ImportApart, FilesThatHurtTheImporterCostTheirModelOnly) {
    testing_support::writeFile(scratchFile("abort.ply"), abortingPly());
    testing_support::writeFile(scratchFile("chain.gltf"), hostile::nodeChain(20000));
    testing_support::writeFile(scratchFile("chain.bin"), hostile::triangleBytes());
    testing_support::writeFile(scratchFile("shared20.gltf"), hostile::sharedNodes(20));
    testing_support::writeFile(scratchFile("shared40.gltf"), hostile::sharedNodes(40));
    ASSERT_TRUE(hostile::manyFaces(scratchFile("faces.obj"), 10000000));
    ASSERT_TRUE(hostile::fifo(scratchFile("fifo.bin")));
    ASSERT_TRUE(hostile::fifo(scratchFile("fifo.png")));
    ASSERT_TRUE(hostile::fifo(scratchFile("fifo.mtl")));
    ASSERT_TRUE(hostile::fifo(scratchFile("fifo.gltf")));
    testing_support::writeFile(scratchFile("buffer.bin"), hostile::triangleBytes());
    testing_support::writeFile(scratchFile("fifobuffer.gltf"), hostile::texturedTriangle("fifo.bin", "none.png"));
    testing_support::writeFile(scratchFile("fifoimage.gltf"), hostile::texturedTriangle("buffer.bin", "fifo.png"));
    testing_support::writeFile(scratchFile("fifomtl.obj"), "mtllib fifo.mtl\nv 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n");
    testing_support::writeFile(scratchFile("outbuffer.gltf"), hostile::texturedTriangle("../elsewhere.bin", "none.png"));
    std::error_code ignored;
    std::filesystem::create_symlink("/etc/passwd", scratchFile("link.gltf"), ignored);
    struct Case {
        const char* file;
        const char* says;
    };
    const Case cases[] = {
        {"abort.ply", "the importer aborted"},
        {"chain.gltf", "nests its nodes deeper than 256"},
        {"shared20.gltf", "unfold to more than 65536"},
        {"shared40.gltf", "unfold to more than 65536"},
        {"faces.obj", "more than 4 million triangles"},
        {"fifobuffer.gltf", "fifo.bin, which is not a regular file"},
        {"fifoimage.gltf", "fifo.png, which is not a regular file"},
        {"fifomtl.obj", "fifo.mtl, which is not a regular file"},
        {"fifo.gltf", "is not a regular file"},
        {"outbuffer.gltf", "../elsewhere.bin lies outside the show's folder"},
        {"../demotest.xml", "outside the show's folder"},
        {"/etc/passwd", "outside the show's folder"},
        {"link.gltf", "outside the show's folder"},
    };
    for (const Case& c : cases) expectSkipped(c.file, c.says);
}

TEST_F(ImportApart, AnImporterThatMisbehavesCostsTheModelOnly) {
    testing_support::writeFile(scratchFile("box.gltf"), "{}");
    setenv("LUMO_IMPORT_SECONDS", "1", 1);
    struct Case {
        const char* importer;
        const char* says;
    };
    const Case cases[] = {
        {"echo 'ai_assert failure in somewhere' >&2; kill -ABRT $$", "the importer aborted: ai_assert failure in somewhere"},
        {"kill -SEGV $$", "the importer crashed (Segmentation fault)"},
        {"kill -XCPU $$", "the importer used up its 10 s of processor time"},
        {"echo 'zylimport: no' >&2; exit 3", "the importer failed (status 3): zylimport: no"},
        {"echo nonsense", "the importer's answer cannot be used"},
        {"printf 'ZYLM\\002\\000\\000\\000\\000\\377\\377\\377\\377'", "the importer's answer cannot be used: it has more notes"},
        {"exec sleep 30", "the importer took longer than 1 s"},
        {"exec 1>&- 2>&-; sleep 30", "the importer took longer than 1 s"},
    };
    for (const Case& c : cases) {
        importerDoing(c.importer);
        expectSkipped("box.gltf", c.says);
    }
}

// A file is read once, whichever reads of the script name it; again when it changes on disk.
TEST_F(ImportApart, AFileReadIsNotReadAgainUntilItChanges) {
    testing_support::writeFile(scratchFile("buffer.bin"), hostile::triangleBytes());
    testing_support::writeFile(scratchFile("tri.gltf"), hostile::nodeChain(1, "buffer.bin"));
    testing::internal::CaptureStderr();
    load(sceneBeside("tri.gltf"));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(zylGetThingType("malo"), ZYL_THING_OBJECT);
    importerDoing("kill -SEGV $$");
    testing::internal::CaptureStderr();
    load(sceneBeside("tri.gltf"));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "read from the cache, not by the importer";
    EXPECT_EQ(zylGetThingType("malo"), ZYL_THING_OBJECT);
    testing_support::writeFile(scratchFile("tri.gltf"), hostile::nodeChain(2, "buffer.bin"));
    expectSkipped("tri.gltf", "the importer crashed");
}

}  // namespace
}  // namespace scenetest
