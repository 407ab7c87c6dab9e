#include "capture/CaptureTarget.h"

#include "capture/FfmpegCalls.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <vector>

namespace capture {

namespace {

// x264 at "veryfast" keeps a capture well ahead of the show's rendering; crf 18 is visually clean.
// FFV1 version 3 with slices encodes on every core and checks each slice with a CRC.
// A picture-sequence kind needs a muxer of its own for the sound.
constexpr OutputKind kKinds[] = {
    {"mp4", "H.264 + AAC", false, "mp4", "libx264", "preset=veryfast:crf=18", "yuv420p", "aac", nullptr, true, false},
    {"mkv", "lossless FFV1 + FLAC", false, "matroska", "ffv1", "level=3:slices=4:slicecrc=1:g=1", "bgr0", "flac",
     nullptr, false, true},
    {"png", "numbered pictures + a WAV", true, "image2", "png", "", "rgb24", "pcm_s16le", "wav", false, true},
};

// Every row names its extension, its words, its muxer and codecs; a picture-sequence row names
// the muxer of its sound file; the first row is a single file (the fallback).
template <size_t N>
constexpr bool everyRowComplete(const OutputKind (&rows)[N]) {
    for (const OutputKind& k : rows)
        if (!k.name || !k.name[0] || !k.inWords || !k.muxer || !k.videoCodec || !k.videoOptions || !k.pixelFormat ||
            !k.audioCodec || k.frames != (k.audioMuxer != nullptr))
            return false;
    return !rows[0].frames;
}
static_assert(everyRowComplete(kKinds), "a capture kind row is incomplete");

// The kind a folder or a frame pattern is written as: the first picture-sequence row.
const OutputKind& sequenceKind() {
    for (const OutputKind& k : kKinds)
        if (k.frames) return k;
    return kKinds[0];
}

// ".mp4, .mkv, .png"
std::string extensions() {
    std::string list;
    for (const OutputKind& k : kKinds) list += (list.empty() ? "." : ", .") + std::string(k.name);
    return list;
}

std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}

size_t baseStart(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? 0 : slash + 1;
}

// Position of the extension's dot in the last path component, or npos.
size_t extensionDot(const std::string& path) {
    const size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || dot <= baseStart(path)) return std::string::npos;
    return dot;
}

std::string extensionOf(const std::string& path) {
    const size_t dot = extensionDot(path);
    return dot == std::string::npos ? std::string() : lower(path.substr(dot + 1));
}

constexpr int PART_TAGS = 100;   // ".part", ".part-1" … ".part-99"

// "a/name.ext" -> "a/name.part.ext" (tag 0), "a/name.part-3.ext" (tag 3)
std::string partName(const std::string& path, int tag = 0) {
    const std::string part = tag == 0 ? std::string(".part") : ".part-" + std::to_string(tag);
    const size_t dot = extensionDot(path);
    if (dot == std::string::npos) return path + part;
    return path.substr(0, dot) + part + path.substr(dot);
}

// Whether `name` is one of the names a frame pattern gives ("%d", "%0Nd": one or more digits;
// "%%": a percent sign).
bool matchesPattern(const char* name, const char* pattern) {
    for (; *pattern; ++pattern, ++name) {
        if (pattern[0] == '%' && pattern[1] == '%') {
            if (*name != '%') return false;
            ++pattern;
            continue;
        }
        if (pattern[0] == '%') {
            const char* rest = pattern + 1;
            while (std::isdigit(static_cast<unsigned char>(*rest))) ++rest;
            if (*rest != 'd') return false;
            // One or more digits, then the rest of the pattern.
            for (const char* end = name; std::isdigit(static_cast<unsigned char>(*end)); ++end)
                if (matchesPattern(end + 1, rest + 1)) return true;
            return false;
        }
        if (*name != *pattern) return false;
    }
    return *name == '\0';
}

// Whether any file in the pattern's folder has one of its names.
bool anyFrameOf(const std::string& pattern) {
    const size_t base = baseStart(pattern);
    const std::string folder = base == 0 ? std::string(".") : pattern.substr(0, base);
    const std::string names = pattern.substr(base);
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (matchesPattern(it->path().filename().c_str(), names.c_str())) return true;
    return false;
}

// What a file of each container begins with, at `at`: how an existing target is known for a
// capture's before it is replaced.
struct Signature {
    const char* muxer;
    size_t at;
    const char* bytes;
    size_t size;
};
const Signature kSignatures[] = {
    {"mp4", 4, "ftyp", 4},
    {"matroska", 0, "\x1A\x45\xDF\xA3", 4},
    {"image2", 0, "\x89PNG\r\n\x1A\n", 8},
    {"wav", 8, "WAVE", 4},
};

// Makes `part` beside `target` exclusively. 0, EEXIST when the name is taken, else -1 with `error`.
int createPart(std::shared_ptr<files::NewFile>& file, const std::string& target, const std::string& part,
               std::string& error) {
    file = std::make_shared<files::NewFile>();
    bool taken = false;
    if (file->createAs(target, files::Folder::leafOf(part), taken, error)) return 0;
    file.reset();
    return taken ? EEXIST : -1;
}

// One try at a tag: the parts are free (and the files among them created). EEXIST when one is
// taken, -1 (with `error`) when the folder cannot be written.
int tryParts(CaptureTarget& t, int tag, std::string& error) {
    t.videoPart = partName(t.video, tag);
    t.audioPart = t.audio.empty() ? std::string() : partName(t.audio, tag);
    t.videoFile.reset();
    t.audioFile.reset();
    if (t.sequence && anyFrameOf(t.videoPart)) return EEXIST;
    if (!t.sequence)
        if (const int failed = createPart(t.videoFile, t.video, t.videoPart, error)) return failed;
    if (!t.audioPart.empty())
        if (const int failed = createPart(t.audioFile, t.audio, t.audioPart, error)) {
            t.videoFile.reset();   // removes the part just made
            return failed;
        }
    return 0;
}

// A target of the kind written, or none: else the words that refuse it.
bool checkReplaceable(const std::string& path, const char* muxer, std::string& error) {
    files::Folder folder;
    if (!folder.open(files::Folder::folderOf(path), error)) return false;
    const std::string fault = replaceFault(folder, files::Folder::leafOf(path), muxer);
    if (fault.empty()) return true;
    error = path + " " + fault + "; remove it or name another file";
    return false;
}

bool isNumberPattern(const std::string& path) {
    char probe[4096];
    return path.size() < sizeof probe && av_get_frame_filename2(probe, sizeof probe, path.c_str(), 0, 0) >= 0;
}

// The audio beside a frame pattern: the number and the separators before it taken out.
std::string audioBesidePattern(const std::string& pattern) {
    const size_t base = baseStart(pattern);
    std::string stem = pattern.substr(base, extensionDot(pattern) - base);
    size_t at = 0;
    while ((at = stem.find('%', at)) != std::string::npos) {
        if (at + 1 < stem.size() && stem[at + 1] == '%') {
            stem.erase(at, 1);
            ++at;
            continue;
        }
        size_t end = at + 1;
        while (end < stem.size() && std::isdigit(static_cast<unsigned char>(stem[end]))) ++end;
        if (end < stem.size() && stem[end] == 'd') {
            size_t from = at;
            while (from > 0 && std::string("-_. ").find(stem[from - 1]) != std::string::npos) --from;
            stem.erase(from, end + 1 - from);
            at = from;
        } else {
            at = end;
        }
    }
    if (stem.empty()) stem = "audio";
    return pattern.substr(0, base) + stem + ".wav";
}

void setSequence(CaptureTarget& t, const std::string& pattern, const std::string& audio) {
    t.kind = &sequenceKind();
    t.sequence = true;
    t.video = pattern;
    t.videoPart = partName(pattern);
    t.audio = audio;
    t.audioPart = partName(audio);
}

}  // namespace

bool chooseTarget(const std::string& path, CaptureTarget& target, std::string& error) {
    target = CaptureTarget{};
    if (!ffmpeg::load(error)) return false;   // every way into the capture comes here first
    if (path.empty()) {
        error = "Cannot capture: no output file named.";
        return false;
    }
    std::error_code ec;
    const std::string pictures = sequenceKind().name;
    const bool folderNamed = path.back() == '/';
    if (folderNamed || std::filesystem::is_directory(path, ec)) {
        const std::string folder = folderNamed ? path : path + "/";
        setSequence(target, folder + "frame-%06d." + pictures, folder + "audio.wav");
        if (!std::filesystem::exists(folder, ec)) target.folderToMake = folder;
        return true;
    }
    const std::string ext = extensionOf(path);
    if (isNumberPattern(path)) {
        if (ext != pictures) {
            error = "Cannot capture to \"" + path + "\": a numbered frame sequence must end in ." + pictures + ".";
            return false;
        }
        setSequence(target, path, audioBesidePattern(path));
        return true;
    }
    if (ext == pictures) {
        const std::string stem = path.substr(0, extensionDot(path));
        setSequence(target, stem + "-%06d." + pictures, stem + ".wav");
        return true;
    }
    for (const OutputKind& k : kKinds) {
        if (k.frames || ext != k.name) continue;
        target.kind = &k;
        target.video = path;
        target.videoPart = partName(path);
        return true;
    }
    error = "Cannot capture to \"" + path + "\": unknown kind of file (use " + extensions() +
            ", a pattern such as shot-%05d." + pictures + ", or a folder ending in /).";
    return false;
}

std::string losslessKindsInWords() {
    std::string words;
    for (const OutputKind& k : kKinds)
        if (k.lossless) words += (words.empty() ? "." : " or .") + std::string(k.name) + " (" + k.inWords + ")";
    return words;
}

std::string kindsInWords() {
    std::string words;
    const size_t n = std::size(kKinds);
    for (size_t i = 0; i < n; ++i) {
        words += i == 0 ? "" : i + 1 == n ? ", or " : ", ";
        words += "." + std::string(kKinds[i].name) + " (" + kKinds[i].inWords + ")";
    }
    return words;
}

bool reserveParts(CaptureTarget& target, std::string& error) {
    target.frames.reset();
    if (!target.sequence && !checkReplaceable(target.video, target.kind->muxer, error)) return false;
    if (!target.audio.empty() && !checkReplaceable(target.audio, target.kind->audioMuxer, error)) return false;
    if (target.sequence) {
        target.frames = std::make_shared<files::Folder>();
        if (!target.frames->open(files::Folder::folderOf(target.video), error)) return false;
    }
    for (int tag = 0; tag < PART_TAGS; ++tag) {
        const int failed = tryParts(target, tag, error);
        if (failed == 0) return true;
        if (failed != EEXIST) return false;
    }
    error = "every name from " + partName(target.video) + " to " + partName(target.video, PART_TAGS - 1) +
            " is taken; remove the old ones";
    return false;
}

std::string replaceFault(const files::Folder& folder, const std::string& leaf, const char* muxer) {
    const std::string refusal = folder.refusalAt(leaf);
    if (!refusal.empty()) return refusal + ", not a file";
    char start[16] = {};
    const long got = folder.readStart(leaf, start, sizeof start);
    if (got <= 0) return {};   // nothing there, or an empty file
    for (const Signature& s : kSignatures)
        if (std::strcmp(s.muxer, muxer) == 0)
            return size_t(got) >= s.at + s.size && std::memcmp(start + s.at, s.bytes, s.size) == 0
                       ? std::string()
                       : "is there and is not a " + std::string(std::strcmp(muxer, "image2") == 0 ? "png" : muxer) +
                             " file a capture writes";
    return {};
}

bool fromCurrentFolder(const std::string& path, std::string& absolute, std::string& error) {
    if (path.empty()) {
        error = "Cannot capture: no output file named.";
        return false;
    }
    if (path[0] == '/') {
        absolute = path;
        return true;
    }
    std::error_code ec;
    const std::filesystem::path here = std::filesystem::current_path(ec);
    if (ec) {
        error = "Cannot capture to \"" + path + "\": the current folder cannot be found (" + ec.message() + ").";
        return false;
    }
    absolute = here.string() + "/" + path;
    return true;
}

std::string frameName(const std::string& pattern, long long index) {
    std::vector<char> name(pattern.size() + 32);
    if (av_get_frame_filename2(name.data(), int(name.size()), pattern.c_str(), int(index), 0) < 0) return pattern;
    return name.data();
}

}  // namespace capture
