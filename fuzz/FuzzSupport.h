// What every harness shares: the input as a file (the readers take file names or open files),
// dialogs that answer at once, and the show's "end the program" turned into an exception, as
// the show ends on some scripts by design.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <new>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace fuzz {

// Thrown where the show would end the process (a script it refuses).
struct ProgramEnded {
    int status;
};

// The input written to `name` in this process's own temporary folder; returns its path.
std::string writeInput(const uint8_t* data, size_t size, const char* name);

// A show's folder for the harnesses whose script names files: <temporary>/show, made once. It
// holds what a hostile name may reach for: a JPEG and a packed skin to name, a FIFO (pipe), a link
// to /dev/zero (zero), a link leading out (out -> ..) and one staying in (here -> .), and where
// the show's saves put their temporaries, what a shared show may ship there: keys.rocket.saving
// and shot_0m00s000.png.part linking to the file outside, recorded.rocket.saving a FIFO; beside
// it, outside, victim/x. Returns the folder's path.
const std::string& showFolder();
// The show's folder entered for one run (it becomes the current directory, as the show's folder
// is), and the folder the process was in given back at the end: libFuzzer writes its corpus and
// findings by the names it was given.
class InShowFolder {
public:
    InShowFolder();
    ~InShowFolder();
    InShowFolder(const InShowFolder&) = delete;
    InShowFolder& operator=(const InShowFolder&) = delete;

private:
    int before_;
};
// The input written into the show's folder under `name`; returns the name (relative).
std::string writeShowInput(const uint8_t* data, size_t size, const char* name);
// Traps when anything outside the show's folder was created or changed: the temporary folder
// holds only show/ and victim/, and victim/ only x, as made. Removes what a run made inside.
void checkNothingOutsideChanged();

// The input as an open read-only stream over memory (close it with fclose).
std::FILE* openInput(const uint8_t* data, size_t size);

// A fresh T for one run, made in the same static storage every time: the engine holds about a
// megabyte of fixed arrays, and a new allocation of it each run costs more than the run.
template <class T>
class FreshEach {
public:
    FreshEach() : object_(new (storage_) T()) {}
    ~FreshEach() { object_->~T(); }
    FreshEach(const FreshEach&) = delete;
    FreshEach& operator=(const FreshEach&) = delete;
    T* operator->() const { return object_; }

private:
    alignas(T) static inline unsigned char storage_[sizeof(T)];
    T* object_;
};

}  // namespace fuzz
