// The engine's side of the importer's process: posix_spawn (no fork of this many-threaded GL
// process), the answer read through a pipe within a byte bound and a wall-clock bound, its
// standard error kept to say why it failed, and the answer decoded with every count checked.
#include "model/ImportApart.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "files/ShowFolder.h"
#include "model/ModelCache.h"
#include "model/ModelLimits.h"
#include "model/ModelWire.h"

// The environment the importer inherits, passed to posix_spawn as it is.
extern char** environ;

namespace zyl {

namespace {

using SteadyClock = std::chrono::steady_clock;

// The program file looked for beside the library or the program by importerPath.
constexpr const char* IMPORTER_NAME = "zylimport";

// An empty path is never taken as executable, so access is not called for it.
bool executable(const std::string& path) { return !path.empty() && access(path.c_str(), X_OK) == 0; }

// Keeps the trailing slash so a name can be appended as it is: "/usr/lib/libx.so" gives
// "/usr/lib/"; a path without a slash gives empty.
std::string folderOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

int secondsAllowed() {
    const char* env = std::getenv("LUMO_IMPORT_SECONDS");   // tests of a blocked importer
    const int s = env ? std::atoi(env) : 0;
    // The variable can only shorten the bound: unset, non-numeric, zero, negative or not below
    // IMPORT_SECONDS_MAX all give IMPORT_SECONDS_MAX, and "5" gives 5.
    return s > 0 && s < IMPORT_SECONDS_MAX ? s : IMPORT_SECONDS_MAX;
}

// The first line of the importer's standard error that says something, for the one line.
std::string firstSaying(const std::string& text) {
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        bool says = false;
        // A line says something when any byte is a letter, so blank lines and lines of only
        // digits, punctuation or spaces are passed over.
        for (char c : line) says = says || std::isalpha(static_cast<unsigned char>(c));
        if (says) {
            for (char& c : line)
                if (!std::isprint(static_cast<unsigned char>(c))) c = ' ';
            // Unprintable bytes have become spaces, so the message stays one printable line; a
            // longer line is cut to 200 characters plus "...".
            return line.size() > 200 ? line.substr(0, 200) + "..." : line;
        }
        start = end + 1;
    }
    return {};
}

// What collect and the final wait learn of one run. `waited` is true only when wait4 reaped this
// child, and `status` and `usage` mean something only then.
struct Run {
    std::string answer, messages;
    int status = 0;
    bool waited = false, timedOut = false, tooLarge = false;
    struct rusage usage {};
};

// Reads both pipes until they close, the answer outgrows its bound or the time is up.
void collect(int out, int err, pid_t pid, Run& run, SteadyClock::time_point deadline) {
    // Slot 0 is the answer and slot 1 standard error; a finished pipe is set to fd -1, which poll
    // ignores, and the loop ends once both are -1.
    pollfd fds[2] = {{out, POLLIN, 0}, {err, POLLIN, 0}};
    char chunk[65536];
    while (fds[0].fd >= 0 || fds[1].fd >= 0) {
        // The time left is worked out again on each pass, so interrupted polls and many small
        // reads cannot stretch the one deadline.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - SteadyClock::now()).count();
        if (left <= 0) {
            run.timedOut = true;
            break;
        }
        const int ready = poll(fds, 2, int(left));
        // An interrupted poll goes round again; any other poll error leaves the read loop and goes
        // on to wait for the child.
        if (ready < 0 && errno != EINTR) break;
        for (pollfd& p : fds) {
            // POLLHUP and POLLERR also lead to a read, which returns 0 or less at the pipe's end
            // and retires that slot.
            if (p.fd < 0 || !(p.revents & (POLLIN | POLLHUP | POLLERR))) continue;
            const ssize_t got = read(p.fd, chunk, sizeof chunk);
            if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
            if (got <= 0) {
                p.fd = -1;
                continue;
            }
            if (&p == &fds[0]) {
                // Checked before appending, so the answer never exceeds ANSWER_BYTES_MAX;
                // returning at once skips the wait and leaves importApart to kill and reap the
                // child.
                if (run.answer.size() + size_t(got) > ANSWER_BYTES_MAX) {
                    run.tooLarge = true;
                    return;
                }
                run.answer.append(chunk, size_t(got));
            } else if (run.messages.size() < IMPORTER_MESSAGE_MAX) {
                run.messages.append(chunk, std::min(size_t(got), IMPORTER_MESSAGE_MAX - run.messages.size()));
            }
        }
    }
    // The pipes are closed: the importer is ending (or has closed them and goes on: wait as long as allowed).
    while (!run.timedOut) {
        // Asks without blocking and sleeps 1 ms between tries, so a child that closed its pipes
        // but runs on is still stopped at the same deadline.
        const pid_t done = wait4(pid, &run.status, WNOHANG, &run.usage);
        if (done == pid || (done < 0 && errno != EINTR)) {
            // A wait4 error other than EINTR ends the wait with `waited` false, which whyFailed
            // reports.
            run.waited = done == pid;
            return;
        }
        if (SteadyClock::now() >= deadline) run.timedOut = true;
        else std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

bool spawnImporter(const std::string& program, const std::string& folder, const std::string& name, int out, int err,
                   pid_t& pid) {
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attributes);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    // dup2 onto descriptors 1 and 2 leaves the copies without close-on-exec, so only the
    // importer's standard output and error stay open across the exec.
    posix_spawn_file_actions_adddup2(&actions, out, 1);
    posix_spawn_file_actions_adddup2(&actions, err, 2);
#if defined(__GLIBC__) && (__GLIBC__ > 2 || __GLIBC_MINOR__ >= 34)
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);   // nothing of the show's (window, sound) leaks in
#endif
    // Signals as a fresh program has them, whatever the show's threads block or ignore.
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    const std::string where = folder.empty() ? std::string(".") : folder;
    // The argument list is the program, "--", the folder ("." when empty) and the file name, with
    // "--" placed before the two paths.
    char* const argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>("--"), const_cast<char*>(where.c_str()),
                          const_cast<char*>(name.c_str()), nullptr};
    // posix_spawn returns an error number rather than setting errno; any nonzero value means there
    // is no child to wait for.
    const int failed = posix_spawn(&pid, program.c_str(), &actions, &attributes, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    return failed == 0;
}

// Names the processor-time limit in the words of kImporterLimits, or a fixed phrase when no entry
// is for RLIMIT_CPU.
std::string cpuLimitText() {
    for (const ChildLimit& l : kImporterLimits)
        if (l.resource == RLIMIT_CPU) return l.what;
    return "processor time";
}

// Why a run gave no answer to read, or empty when it ended well.
std::string whyFailed(const Run& run, int seconds) {
    const std::string said = firstSaying(run.messages);
    const std::string tail = said.empty() ? std::string() : ": " + said;
    // A timeout or an oversized answer comes first, since the child was killed then, and its
    // standard error is not quoted.
    if (run.timedOut) return "the importer took longer than " + std::to_string(seconds) + " s and was stopped";
    // Shifting by 20 turns bytes into whole megabytes, rounded down.
    if (run.tooLarge) return "the importer's answer is larger than " + std::to_string(ANSWER_BYTES_MAX >> 20) + " MB; it was stopped";
    if (!run.waited) return "the importer's end could not be seen" + tail;
    if (WIFSIGNALED(run.status)) {
        const int sig = WTERMSIG(run.status);
        // SIGXCPU is what the system sends when the RLIMIT_CPU soft limit is reached.
        if (sig == SIGXCPU) return "the importer used up its " + cpuLimitText();
        if (sig == SIGABRT) return "the importer aborted" + tail;
        return std::string("the importer crashed (") + strsignal(sig) + ")" + tail;
    }
    if (WIFEXITED(run.status) && WEXITSTATUS(run.status) != 0)
        return "the importer failed (status " + std::to_string(WEXITSTATUS(run.status)) + ")" + tail;
    // Empty only for a reaped child that exited with status 0; importApart then decodes the
    // answer.
    return {};
}

}  // namespace

std::string importerPath() {
    // A non-empty variable is returned as it is; importApart still checks that it is executable.
    if (const char* env = std::getenv("LUMO_IMPORTER"); env && *env) return env;
    Dl_info info {};
    // dladdr on this very function gives the file holding this code; only a path with a slash is
    // used, since a bare name gives no folder.
    if (dladdr(reinterpret_cast<void*>(&importerPath), &info) && info.dli_fname) {
        const std::string beside = folderOf(info.dli_fname) + IMPORTER_NAME;
        if (std::strchr(info.dli_fname, '/') && executable(beside)) return beside;
    }
    // The last choice is not checked here; importApart reports it missing when it is not
    // executable.
    return files::programFolder() + IMPORTER_NAME;
}

std::shared_ptr<Model> importApart(const std::string& folder, const std::string& name, ModelCache& cache,
                                   std::string& error, std::vector<std::string>& notes, ImportCost* cost) {
    const auto start = SteadyClock::now();
    const std::string program = importerPath();
    if (!executable(program)) {
        error = "the model importer " + program + " is missing";
        return nullptr;
    }
    int out[2], err[2];
    // Close-on-exec keeps these pipes out of any other program the show starts.
    if (pipe2(out, O_CLOEXEC) != 0) {
        error = std::string("no pipe for the importer: ") + std::strerror(errno);
        return nullptr;
    }
    if (pipe2(err, O_CLOEXEC) != 0) {
        error = std::string("no pipe for the importer: ") + std::strerror(errno);
        close(out[0]), close(out[1]);
        return nullptr;
    }
    pid_t pid = -1;
    const bool spawned = spawnImporter(program, folder, name, out[1], err[1], pid);
    // The engine's write ends are closed at once, so the read ends see end of file when the
    // importer exits; otherwise collect would wait out the whole deadline.
    close(out[1]), close(err[1]);
    if (!spawned) {
        close(out[0]), close(err[0]);
        error = "the model importer " + program + " could not be started";
        return nullptr;
    }
    const int seconds = secondsAllowed();
    Run run;
    // The deadline counts from the start of importApart, so finding and starting the importer are
    // part of the allowed time.
    collect(out[0], err[0], pid, run, start + std::chrono::seconds(seconds));
    close(out[0]), close(err[0]);
    if (run.timedOut || run.tooLarge) {
        // Only these two cases leave the child running and unreaped: SIGKILL and a blocking wait4
        // end it, so no zombie stays and its usage is still recorded.
        kill(pid, SIGKILL);
        run.waited = wait4(pid, &run.status, 0, &run.usage) == pid;
    }
    error = whyFailed(run, seconds);
    if (cost) {
        // User plus system time of this child alone, from wait4; zero when it was never reaped.
        cost->childCpuSeconds = double(run.usage.ru_utime.tv_sec + run.usage.ru_stime.tv_sec) +
                                double(run.usage.ru_utime.tv_usec + run.usage.ru_stime.tv_usec) / 1e6;
        cost->childPeakKb = run.usage.ru_maxrss;
        cost->answerBytes = run.answer.size();
    }
    if (!error.empty()) return nullptr;
    Answer answer;
    std::string why;
    // The prefix for the model's path and the keys of its textures: the folder with a slash, or
    // nothing when the folder is empty or ".".
    const std::string keyPrefix = folder.empty() || folder == "." ? std::string() : folder + "/";
    if (!decodeAnswer(reinterpret_cast<const uint8_t*>(run.answer.data()), run.answer.size(), keyPrefix, cache, answer, why)) {
        error = "the importer's answer cannot be used: " + why;
        return nullptr;
    }
    notes.insert(notes.end(), answer.notes.begin(), answer.notes.end());
    // The answer can carry its own error, which replaces the empty one; the model is returned as
    // decoded, null or not.
    error = answer.error;
    if (answer.model) answer.model->path = keyPrefix + name;
    // Set only on this path; every earlier return leaves cost->seconds as it was.
    if (cost) cost->seconds = std::chrono::duration<double>(SteadyClock::now() - start).count();
    return answer.model;
}

}  // namespace zyl
