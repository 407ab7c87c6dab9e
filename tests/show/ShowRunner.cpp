/*
 * Runs the staged show as a child program and watches it from the test. The constructor copies the
 * show into a scratch folder and opens one X connection. `start`, `startInProcess` and `run`
 * launch the program, and `running` and `wait` track the forked child through `pid_` and
 * `status_`. `findWindow` locates its window so that the key and pixel methods can drive it and
 * read it back. `status_` stays -1000 until `running` reaps the child, after which the exit status
 * is cached there.
 */
#include "ShowRunner.h"

#include <sys/wait.h>

#include <cstdlib>
#include <vector>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "app/Startup.h"
#include <thread>

namespace fs = std::filesystem;

namespace {
// `display_` is stored as `void*`, and this casts it back to the Xlib type at each use.
Display* dpy(void* d) { return static_cast<Display*>(d); }

// Windows come and go while the tree is walked (the show's own, a previous run's); a request
// about one that has gone is not a reason to end the test process.
int ignoreXErrors(Display*, XErrorEvent*) { return 0; }

// Uses the steady clock, so deadlines are not moved by wall-clock changes.
double now() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// Searches depth-first from `w`. A window matches only if its name equals `title` exactly and it
// is viewable. A same-named window that is unmapped still has its children searched. It returns 0
// when nothing matches or `XQueryTree` fails.
Window findByName(Display* d, Window w, const std::string& title) {
    char* name = nullptr;
    if (XFetchName(d, w, &name) && name) {
        const bool match = title == name;
        XFree(name);
        XWindowAttributes a;
        if (match && XGetWindowAttributes(d, w, &a) && a.map_state == IsViewable) return w;
    }
    Window root, parent, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(d, w, &root, &parent, &children, &count)) return 0;
    Window found = 0;
    for (unsigned i = 0; i < count && !found; ++i) found = findByName(d, children[i], title);
    if (children) XFree(children);
    return found;
}
}  // namespace

// Polls every 50 ms. If `seconds` is zero or negative, `state` is never evaluated and the result
// is false.
bool waitFor(const std::function<bool()>& state, double seconds) {
    const double end = now() + seconds;
    while (now() < end) {
        if (state()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

ShowRunner::ShowRunner() {
    // `XOpenDisplay` gives null without a display; `findWindow` then returns 0 at once.
    testing_support::copyStagedShow(dir_.path());
    display_ = XOpenDisplay(nullptr);
    // The handler is process-wide, so it also covers X requests made by the rest of the test.
    XSetErrorHandler(ignoreXErrors);
}

ShowRunner::~ShowRunner() {
    // Kills only a child that has not been reaped yet; `running` reaps and caches its status.
    if (pid_ > 0 && running()) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    if (display_) XCloseDisplay(dpy(display_));
}

// In a new process: the show's folder as working directory, standard error into a file, no
// dialogs and no sound card. Returns true in the child.
bool ShowRunner::forkShow() {
    const std::string errPath = dir_.file("stderr.txt");
    pid_ = fork();
    // The parent returns false here, including when `fork` fails and `pid_` becomes -1.
    if (pid_ != 0) return false;
    // The show goes with the test process, however that ends, so it never holds the test's
    // output open after a failure.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    // If the parent died before `prctl` took effect, the child was already reparented, so the
    // death signal would never come.
    if (getppid() == 1) _exit(122);
    // The distinct codes 120, 121 and 122 let a test tell setup failures from the show's own exit
    // status.
    if (chdir(dir_.path().c_str()) != 0) _exit(120);
    const int fd = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd >= 0) dup2(fd, 2);
    const int out = open(dir_.file("stdout.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out >= 0) dup2(out, 1);
    setenv("DEMO_DIALOGS", "stderr", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    return true;
}

void ShowRunner::start(const std::vector<std::string>& options) {
    if (forkShow()) {
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>("lumo"));
        // The `c_str` pointers stay valid because the child's copy of `options` lives until
        // `execv` replaces the process.
        for (const std::string& o : options) argv.push_back(const_cast<char*>(o.c_str()));
        argv.push_back(nullptr);
        execv("./lumo", argv.data());
        // Reached only when `execv` fails.
        _exit(121);
    }
}

int ShowRunner::run(const std::string& options, std::string* out) {
    const std::string outPath = dir_.file("stdout.txt");
    // Options are pasted unquoted, so the shell splits them at spaces into separate arguments.
    // This call blocks until the program ends and leaves `pid_` and `status_` untouched.
    const std::string command = "cd '" + dir_.path() + "' && DEMO_DIALOGS=stderr SDL_AUDIODRIVER=dummy ./lumo " +
                                options + " > '" + outPath + "' 2> '" + dir_.file("stderr.txt") + "'";
    const int status = std::system(command.c_str());
    if (out) *out = testing_support::readFile(outPath);
    // Returns -1 when the shell did not exit normally, for example when it was killed by a signal.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void ShowRunner::startInProcess() {
    const std::string script = testing_support::readFile(dir_.file("demotest.xml"));
    uint32_t sum = 0;
    // Sums the bytes with unsigned 32-bit wraparound. For a script "AB" the sum is 65+66=131, so
    // `runShow` receives 130.
    for (unsigned char c : script) sum += c;
    sum -= 1;
    // `_exit` ends the child with `runShow`'s result without running the test process's exit
    // handlers.
    if (forkShow()) _exit(runShow(sum));
}

bool ShowRunner::running() {
    // Once the child has been reaped, this reports false from the cached `status_` without calling
    // `waitpid` again.
    if (pid_ <= 0 || status_ != -1000) return false;
    int st = 0;
    if (waitpid(pid_, &st, WNOHANG) == pid_) {
        // A death by signal becomes 128 plus the signal number, so SIGKILL gives 137.
        status_ = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
        return false;
    }
    return true;
}

// Polls every 20 ms. It returns -1000 if the child is still running at the deadline.
int ShowRunner::wait(double seconds) {
    const double end = now() + seconds;
    while (running() && now() < end) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return status_;
}

std::string ShowRunner::errors() const { return testing_support::readFile(dir_.file("stderr.txt")); }

unsigned long ShowRunner::findWindow(const std::string& title, double seconds) {
    if (!display_) return 0;
    const double end = now() + seconds;
    while (now() < end) {
        // `XSync` makes the server's current window tree visible before the search.
        XSync(dpy(display_), False);
        if (Window w = findByName(dpy(display_), DefaultRootWindow(dpy(display_)), title)) return w;
        // Stops waiting early once the program has ended.
        if (!running()) return 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return 0;
}

std::string ShowRunner::windowTitle(unsigned long window) {
    char* name = nullptr;
    std::string t;
    if (XFetchName(dpy(display_), window, &name) && name) {
        t = name;
        XFree(name);
    }
    return t;
}

void ShowRunner::windowSize(unsigned long window, int& w, int& h) {
    XWindowAttributes a{};
    w = h = 0;
    if (XGetWindowAttributes(dpy(display_), window, &a)) {
        w = a.width;
        h = a.height;
    }
}

void ShowRunner::hold(unsigned long keysym, bool down) {
    Display* d = dpy(display_);
    // Converts the keysym to a keycode of the current keyboard map.
    XTestFakeKeyEvent(d, XKeysymToKeycode(d, keysym), down ? True : False, CurrentTime);
    XFlush(d);
}

void ShowRunner::tap(unsigned long window, unsigned long keysym, double holdSeconds) {
    Display* d = dpy(display_);
    int x = 0, y = 0;
    Window child;
    // Moves the pointer to (400, 300) inside the window, the middle of an 800×600 window, and then
    // gives that window focus.
    XTranslateCoordinates(d, window, DefaultRootWindow(d), 400, 300, &x, &y, &child);
    XTestFakeMotionEvent(d, -1, x, y, CurrentTime);
    XSetInputFocus(d, window, RevertToPointerRoot, CurrentTime);
    XFlush(d);
    hold(keysym, true);
    std::this_thread::sleep_for(std::chrono::duration<double>(holdSeconds));
    hold(keysym, false);
}

std::array<int, 3> ShowRunner::pixel(unsigned long window, int x, int y) {
    XImage* image = XGetImage(dpy(display_), window, x, y, 1, 1, AllPlanes, ZPixmap);
    if (!image) return {-1, -1, -1};
    const unsigned long p = XGetPixel(image, 0, 0);
    XDestroyImage(image);
    // Splits the pixel value as 0xRRGGBB.
    return {int((p >> 16) & 0xFF), int((p >> 8) & 0xFF), int(p & 0xFF)};
}

double ShowRunner::brightness(unsigned long window, int x, int y, int w, int h) {
    XImage* image = XGetImage(dpy(display_), window, x, y, unsigned(w), unsigned(h), AllPlanes, ZPixmap);
    if (!image) return -1;
    double sum = 0;
    // Samples every fourth pixel on each axis. The divisor counts exactly those samples: w=10
    // samples i=0, 4, 8, and (10+3)/4 is 3. Dividing by 3 more averages the channels.
    for (int j = 0; j < h; j += 4)
        for (int i = 0; i < w; i += 4) {
            const unsigned long p = XGetPixel(image, i, j);
            sum += ((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF);
        }
    XDestroyImage(image);
    return sum / (3.0 * ((h + 3) / 4) * ((w + 3) / 4));
}

std::array<double, 3> ShowRunner::meanColour(unsigned long window, int x, int y, int w, int h) {
    XImage* image = XGetImage(dpy(display_), window, x, y, unsigned(w), unsigned(h), AllPlanes, ZPixmap);
    if (!image) return {-1, -1, -1};
    double r = 0, g = 0, b = 0, n = 0;
    // Samples every second pixel on each axis, and `n` counts the samples.
    for (int j = 0; j < h; j += 2)
        for (int i = 0; i < w; i += 2) {
            const unsigned long p = XGetPixel(image, i, j);
            r += (p >> 16) & 0xFF;
            g += (p >> 8) & 0xFF;
            b += p & 0xFF;
            ++n;
        }
    XDestroyImage(image);
    return {r / n, g / n, b / n};
}

void ShowRunner::save(unsigned long window, const std::string& name) {
    // Always reads the 800×600 region from the window's top-left corner. It writes a binary PPM:
    // the header, then RGB rows from top to bottom.
    XImage* image = XGetImage(dpy(display_), window, 0, 0, 800, 600, AllPlanes, ZPixmap);
    if (!image) return;
    fs::create_directories(std::string(DEMO_BINARY_DIR) + "/screens");
    std::ofstream out(std::string(DEMO_BINARY_DIR) + "/screens/" + name + ".ppm", std::ios::binary);
    out << "P6\n800 600\n255\n";
    for (int j = 0; j < 600; ++j)
        for (int i = 0; i < 800; ++i) {
            const unsigned long p = XGetPixel(image, i, j);
            const char rgb[3] = {char((p >> 16) & 0xFF), char((p >> 8) & 0xFF), char(p & 0xFF)};
            out.write(rgb, 3);
        }
    XDestroyImage(image);
}

double ShowRunner::warmShare(unsigned long window, int x, int y, int w, int h) {
    XImage* image = XGetImage(dpy(display_), window, x, y, unsigned(w), unsigned(h), AllPlanes, ZPixmap);
    if (!image) return -1;
    double warm = 0, n = 0;
    for (int j = 0; j < h; j += 2)
        for (int i = 0; i < w; i += 2) {
            const unsigned long p = XGetPixel(image, i, j);
            const int r = int((p >> 16) & 0xFF), b = int(p & 0xFF);
            // For example, r=200 and b=120 counts as warm because 200>180, while r=200 and b=150
            // does not.
            if (r > 150 && r > b + 60) ++warm;
            ++n;
        }
    XDestroyImage(image);
    return warm / n;
}
