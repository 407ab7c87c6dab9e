// Scene2D::loadSceneFile: the Z2D scene file reader (a counted list of named JPEG streams,
// each for one sprite slot).
#include <cstdio>
#include <string>

#include "files/ShowFolder.h"
#include "platform/Log.h"
#include "platform/Platform.h"
#include "twod/Scene2D.h"
#include "twod/Z2DFormat.h"
#include "twod/Z2DTables.h"

namespace {

// Each refusal ends with the same words, because none of the file is then loaded.
void complain(const char* path, const char* what) {
    std::fprintf(stderr, "Z2D scene file %s: %s; nothing loaded from it\n", path, what);
}

}  // namespace

namespace z2d {

// Walks the whole entry table before anything is decoded, so that a broken file loads
// nothing rather than half of itself. Entries for slots the scene does not have are left out.
bool readSceneTable(std::FILE* file, const char* path, SceneEntry (&entries)[kMaxSceneEntries], int& count) {
    // count is 0 on every failed return.
    count = 0;
    // The size bounds every stream length below.
    const long size = z2d::fileSize(file);
    if (size < 0) {
        complain(path, "cannot be read");
        return false;
    }
    int entryCount = 0;
    std::fseek(file, z2d::kSceneCountOffset, SEEK_SET);
    if (!z2d::readByte(file, entryCount)) {
        complain(path, "is truncated before its entry count");
        return false;
    }
    // The count byte is at most 255, which is kMaxSceneEntries, so entries[count] stays inside the
    // array.
    for (int i = 0; i < entryCount; ++i) {
        int nameLength = 0, slot = 0;
        std::int32_t length = 0;
        // Each entry is a name-length byte, the name (skipped unread), a slot byte and a 32-bit
        // stream length. A seek past the end does not fail, but the reads after it do.
        if (!z2d::readByte(file, nameLength) || std::fseek(file, nameLength, SEEK_CUR) != 0 ||
            !z2d::readByte(file, slot) || !z2d::readInt32(file, length)) {
            std::fprintf(stderr, "Z2D scene file %s: entry %d of %d is truncated\n", path, i + 1, entryCount);
            complain(path, "is truncated");
            return false;
        }
        // start is the first byte of this entry's JPEG stream.
        const long start = std::ftell(file);
        if (length <= 0) {
            std::fprintf(stderr, "Z2D scene file %s: entry %d has a length of %ld\n", path, i + 1, long(length));
            complain(path, "carries a length of zero or less");
            return false;
        }
        // The stream must fit in what is left of the file: with size 10000 and start 200, a length
        // of 9800 is taken and 9801 is refused.
        if (!z2d::streamFits(long(length), size - start)) {
            std::fprintf(stderr, "Z2D scene file %s: entry %d needs %ld bytes, %ld remain\n", path, i + 1,
                         long(length), size - start);
            complain(path, "carries a length that runs past its end");
            return false;
        }
        // The slot came from one unsigned byte, so it cannot be negative and only the upper bound
        // needs checking.
        if (slot >= SCENE2D_SLOTS) {
            std::fprintf(stderr, "Z2D scene file %s: entry %d names slot %d (slots are 0 to %d); skipped\n",
                         path, i + 1, slot, SCENE2D_SLOTS - 1);
        } else {
            entries[count].slot = slot;
            entries[count].start = start;
            ++count;
        }
        // The byte after each stream is skipped.
        std::fseek(file, start + long(length) + 1, SEEK_SET);
    }
    // A table whose every entry was skipped still succeeds, with a count of 0.
    return true;
}

}  // namespace z2d

namespace {

void uploadSlot(GLuint texture, const Sprite2D& s) {
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // Three components per pixel; rows are read packed because init set the unpack alignment to 1.
    glTexImage2D(GL_TEXTURE_2D, 0, 3, s.imageWidth, s.imageHeight, 0, GL_RGB, GL_UNSIGNED_BYTE,
                 s.pixels.data());
}

}  // namespace

void Scene2D::loadSceneFile(const char* fileName) {
    // Only a regular file within the Z2D bound: a FIFO or a device is refused without waiting.
    std::string error = "no file named";
    std::FILE* file =
        fileName ? files::openRegularFile(fileName, files::limitOf(files::Kind::Z2D).maxBytes, error) : nullptr;
    if (!file) {
        platform::warn("twod", "scene file %s: %s", fileName ? fileName : "(no file named)", error.c_str());
        // The dialog is shown only for a file that could not be opened; a broken table goes to
        // standard error alone.
        platform::messageBox("Z2D Scene File Not Founde.", "Z2D Loading ERROR", platform::Buttons::Ok,
                             platform::Icon::Information);
        return;
    }
    z2d::SceneEntry entries[z2d::kMaxSceneEntries];
    int count = 0;
    if (!z2d::readSceneTable(file, fileName, entries, count)) {
        std::fclose(file);
        return;
    }
    // A texture name of 0 in slot 0 means init made no names. A file with no usable entries is
    // accepted either way.
    if (count > 0 && (!z2d::glContextCurrent() || textures_[0] == 0)) {
        complain(fileName, "was read before init or without a current GL context");
        std::fclose(file);
        return;
    }
    for (int i = 0; i < count; ++i) {
        const z2d::SceneEntry& e = entries[i];
        // readSceneTable kept only slots below SCENE2D_SLOTS. Two entries naming the same slot
        // both load, the later replacing the earlier, and each adds to loadedCount_.
        Sprite2D& s = slots_[e.slot];
        std::fseek(file, e.start, SEEK_SET);
        if (!s.loadFromStream(file, e.start)) {
            std::fprintf(stderr, "Z2D scene file %s: the picture for slot %d is unreadable\n", fileName, e.slot);
            continue;
        }
        // The screen height must be set before a position is given, since the top corner is
        // measured from it.
        s.setScreenSize(screenWidth_, screenHeight_);
        ++loadedCount_;
        uploadSlot(textures_[e.slot], s);
        std::vector<unsigned char>().swap(s.pixels);   // the texture holds it: not kept twice
    }
    std::fclose(file);
}
