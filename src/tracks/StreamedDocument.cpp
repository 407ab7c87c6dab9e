/*
 * Reads a track document by walking its XML as a stream of element starts and ends, without
 * building a tree. Reader follows depth to find the root <sync>, its first <tracks>, each <track>
 * in it and each track's <key>s. It opens a KeyList for each accepted track and finishes it when
 * that track ends. readStreamed prepares the text, refuses nesting that is too deep and walks into
 * a private TrackSet and problem list. It moves them into the caller's only after a complete walk,
 * so a broken document leaves out, problems and ok unchanged.
 */
#include "tracks/StreamedDocument.h"

#include <algorithm>
#include <memory>
#include <string>

#include "tracks/KeyList.h"
#include "xml/XmlFile.h"
#include "xml/XmlWalk.h"

namespace tracks {

namespace {

// <sync rows><tracks><track name><key …/>…: the first <tracks> of the root, and in it each
// <track> (other elements are passed over) with its <key> children.
class Reader {
public:
    Reader(TrackSet& out, std::vector<DocumentProblem>& problems) : out_(out), problems_(problems) {}

    void start(const xml::WalkElement& e) {
        if (e.depth == 1) {
            // Top-level elements after the first are ignored.
            if (rootRead_) return;   // the library's root is the first element at the top
            rootRead_ = inRoot_ = true;
            if (e.name != "sync") {
                notSync_ = true;
                rootLine_ = e.row;
                return;
            }
            double count = 0;
            // rows stays 0 if the attribute is missing, not a number, negative or above kMaxRow. A
            // fraction is truncated, so "10.7" gives 10.
            if (numberIn(e.attribute("rows"), count) && count >= 0 && count <= kMaxRow) rows_ = uint32_t(count);
            return;
        }
        if (!inRoot_ || notSync_ || stopped_) return;
        if (e.depth == 2) {
            // A second <tracks> sets inList_ false, so only the first list's tracks are read.
            inList_ = !listSeen_ && e.name == "tracks";
            listSeen_ = listSeen_ || inList_;
        } else if (e.depth == 3 && inList_ && e.name == "track") {
            startTrack(e);
        } else if (e.depth == 4 && keys_ && e.name == "key") {
            keys_->add(e.attribute("row"), e.attribute("value"), e.attribute("interpolation"), e.row, problems_);
        }
    }

    void end(int depth) {
        if (depth == 1) inRoot_ = false;
        if (depth == 2) inList_ = false;
        // Any depth-3 end passes through here, but keys_ is set only while an accepted <track> is
        // open. A rejected or non-track element therefore finishes nothing.
        if (depth == 3 && keys_) {
            if (!keys_->finish(*track_, trackLine_, problems_)) ok_ = false;
            keys_.reset();
        }
    }

    // The answer once the whole text is walked.
    bool finish(uint32_t& rows) {
        // Drops everything gathered so far, leaving one problem at the root's line. readStreamed
        // still returns true with ok false and moves the empty set into out.
        if (notSync_) {
            out_.clear();
            problems_.clear();
            problems_.push_back({rootLine_, true, "not a sync-tracker document (its root is not <sync>)"});
            return false;
        }
        rows = rows_;
        return ok_;
    }

private:
    void startTrack(const xml::WalkElement& e) {
        const char* name = e.attribute("name");
        if (const char* why = nameProblem(name ? name : "")) {
            problems_.push_back({e.row, true, why});
            ok_ = false;
            return;
        }
        if (out_.find(name))
            problems_.push_back({e.row, false, std::string("track \"") + name + "\" twice: its keys are joined"});
        track_ = out_.add(name);
        if (!track_) {
            problems_.push_back({e.row, true, "too many tracks (at most 4096)"});
            ok_ = false;
            stopped_ = true;   // the library's reader stops here too
            return;
        }
        trackLine_ = e.row;
        // The KeyList is made after add, so its room already counts keys that the set and a
        // repeated track hold.
        keys_ = std::make_unique<KeyList>(*track_, out_);
    }

    TrackSet& out_;
    std::vector<DocumentProblem>& problems_;
    uint32_t rows_ = 0;
    bool rootRead_ = false, inRoot_ = false, notSync_ = false, listSeen_ = false, inList_ = false, stopped_ = false;
    bool ok_ = true;
    int rootLine_ = 0, trackLine_ = 0;
    Track* track_ = nullptr;
    std::unique_ptr<KeyList> keys_;
};

}  // namespace

bool readStreamed(const char* text, size_t size, TrackSet& out, uint32_t& rows, std::vector<DocumentProblem>& problems,
                  bool& ok, int* brokenLine) {
    // 0 is left when there is no located break, such as for too-deep nesting or a walk that gives
    // no offset.
    if (brokenLine) *brokenLine = 0;
    size_t length = 0;
    const std::string prepared = xml::preparedText(text, size, length);
    const TiXmlEncoding encoding = xml::Nesting::encodingOf(prepared.c_str());
    if (xml::Nesting::tooDeepAt(prepared.c_str(), encoding) != std::string::npos) return false;
    TrackSet read;
    std::vector<DocumentProblem> said;
    Reader reader(read, said);
    size_t brokenAt = std::string::npos;
    if (!xml::Walk::walk(prepared.c_str(), encoding, reader, &brokenAt)) {
        if (brokenLine && brokenAt != std::string::npos)
            *brokenLine = 1 + int(std::count(prepared.begin(), prepared.begin() + std::ptrdiff_t(brokenAt), '\n'));
        return false;
    }
    // out is replaced whole, while problems found in this walk are appended after the caller's
    // existing ones.
    ok = reader.finish(rows);
    out = std::move(read);
    problems.insert(problems.end(), said.begin(), said.end());
    return true;
}

}  // namespace tracks
