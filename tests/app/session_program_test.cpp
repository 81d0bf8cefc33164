// The program itself in child processes (offscreen), driven through session_probe: what a killed
// or closed program left behind comes back in the next one.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "file/recovery_file.h"
#include "file_test_support.h"
#include "table/step_table.h"

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// Exit code the child gives when it cannot set up its private mount, so that a parameterised case
// can skip instead of failing.
constexpr int kCannotMount = 77;
// Longer than the keeper's second, with room for a busy machine.
constexpr auto kWritten = 1800ms;
// Deadline for each single line read from the program; past it, readLine gives "<eof>" and send
// stops waiting.
constexpr auto kAnswerTime = 30s;

// None leaves the state folder alone, ReadOnly mounts an empty read-only tmpfs over it, and Full
// mounts a 64k tmpfs and fills it until writes fail.
enum class Mount { None, ReadOnly, Full };

// A variable of the program's environment; no value unsets it.
struct Variable {
    // Passed to setenv or unsetenv as it stands.
    const char* name;
    // Entries are applied in order after the defaults, so a later entry for the same name wins
    // over an earlier one and over the defaults.
    std::optional<std::string> value;
};

// One run of the program. Its stderr goes to a file.
class Program {
public:
    // Forks and execs the program with the probe preloaded, then blocks until its first line
    // arrives or kAnswerTime passes. ready() is true only if that line was "ready". A failed exec
    // ends the child with 127, and a failed mount ends it with kCannotMount.
    Program(const std::string& stateHome, const std::string& errFile, Mount mount = Mount::None,
            const std::vector<Variable>& environment = {}, int ignoredSignal = 0) {
        // in carries commands from this process to the child's stdin; out carries the child's
        // stdout back.
        int in[2];
        int out[2];
        if (::pipe(in) != 0 || ::pipe(out) != 0) throw std::runtime_error("pipe");
        // In the child pid_ is 0; the code below runs there, before exec, and never returns past
        // _exit or exec.
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(in[0], STDIN_FILENO);
            ::dup2(out[1], STDOUT_FILENO);
            // O_TRUNC empties the file on each start, so a later Program given the same errFile
            // leaves only its own run's stderr to errLines.
            const int err = ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            ::dup2(err, STDERR_FILENO);
            ::close(in[1]);
            ::close(out[0]);
            // The mount comes before any setenv because it needs only the path, and a failure must
            // end the child before the program starts.
            if (mount != Mount::None && !mountState(stateHome, mount)) ::_exit(kCannotMount);
            ::setenv("XDG_STATE_HOME", stateHome.c_str(), 1);
            // The save dialog keeps its folder in the program's settings, never the user's.
            ::setenv("XDG_CONFIG_HOME", (std::string(stateHome) + "-config").c_str(), 1);
            ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
            ::setenv("LD_PRELOAD", VAROLUX_SESSION_PROBE, 1);
            ::setenv("ASAN_OPTIONS", "verify_asan_link_order=0", 1);
            ::setenv("TZ", "UTC", 1);
            // Set before exec, because an ignored disposition survives execve; the program
            // therefore starts with this signal already ignored.
            if (ignoredSignal != 0) ::signal(ignoredSignal, SIG_IGN);
            // Applied last so the caller's variables can override or unset anything set above.
            for (const Variable& variable : environment) {
                if (variable.value) {
                    ::setenv(variable.name, variable.value->c_str(), 1);
                } else {
                    ::unsetenv(variable.name);
                }
            }
            ::execl(VAROLUX_PROGRAM, VAROLUX_PROGRAM, static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(in[0]);
        ::close(out[1]);
        // A stdio stream for fputs; send flushes it after every command, or the probe would not
        // see the line.
        toChild_ = ::fdopen(in[1], "w");
        fromChild_ = out[0];
        // The constructor blocks here; a timeout, a closed pipe or any other first line leaves
        // ready_ false.
        ready_ = readLine() == "ready";
    }
    // Kills a child still running, so an ASSERT that leaves a scope early does not leave a program
    // behind.
    ~Program() {
        if (pid_ > 0) kill();
        if (toChild_) std::fclose(toChild_);
        if (fromChild_ >= 0) ::close(fromChild_);
    }
    // Copies would signal, reap and close the same pid and descriptors twice.
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    [[nodiscard]] bool ready() const noexcept { return ready_; }
    [[nodiscard]] pid_t pid() const noexcept { return pid_; }
    // The exit code once it ended without coming up.
    int exitCode() {
        // Blocks with no timeout, so it is meant for a child that has ended or is about to end. A
        // child ended by a signal gives -1. Resetting pid_ keeps the destructor from signalling a
        // reaped pid.
        int status = 0;
        ::waitpid(pid_, &status, 0);
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // The answer's lines before "ok".
    std::vector<std::string> send(const std::string& command) {
        // One command per line, as the probe's readCommands splits on '\n'.
        std::fputs((command + "\n").c_str(), toChild_);
        std::fflush(toChild_);
        std::vector<std::string> lines;
        // Collects every line up to the probe's closing "ok"; the "ok" itself is not returned.
        for (std::string line = readLine(); line != "ok"; line = readLine()) {
            // On a timeout or a closed pipe, records a failure that does not stop the case and
            // returns the lines read so far.
            if (line == "<eof>") {
                ADD_FAILURE() << "the program ended or stopped answering during: " << command;
                break;
            }
            lines.push_back(line);
        }
        return lines;
    }
    // The first line of the answer, or an empty string when the probe printed only "ok".
    std::string answer(const std::string& command) {
        const auto lines = send(command);
        return lines.empty() ? std::string() : lines.front();
    }
    // SIGKILL gives the program no chance to write anything at exit; the waitpid reaps it so no
    // zombie remains.
    void kill() {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }
    // The probe prints "ok" before closing the window, so send returns; exitCode then waits for
    // the process itself to end.
    int close() {
        send("close");
        return exitCode();
    }
    // Sends the signal and waits for the end: the exit code, or -1 when the program was killed by
    // the signal or had to be killed after it.
    int endWith(int signal) {
        ::kill(pid_, signal);
        // Polls with WNOHANG every 10ms for at most 10s instead of blocking, so a program that
        // ignores the signal is killed rather than hanging the run.
        int status = 0;
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        while (::waitpid(pid_, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > deadline) {
                kill();
                return -1;
            }
            std::this_thread::sleep_for(10ms);
        }
        // The cases expect a normal exit with 128 plus the signal, for example 143 after SIGTERM
        // (15); a death by the signal itself would give -1 here.
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    // Runs in the child before exec, so the mount exists only for this program.
    static bool mountState(const std::string& stateHome, Mount mount) {
        // The mount point has to exist before tmpfs can be mounted on it.
        fs::create_directories(stateHome);
        // A new mount namespace keeps the tmpfs out of the parent's view; it disappears when the
        // child ends.
        if (::unshare(CLONE_NEWNS) != 0) return false;
        // Making every mount private stops the tmpfs from propagating back into the original
        // namespace.
        if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return false;
        if (mount == Mount::ReadOnly)
            return ::mount("tmpfs", stateHome.c_str(), "tmpfs", MS_RDONLY, "size=64k") == 0;
        // Full: a writable 64k tmpfs that is filled below, so later writes fail for lack of space
        // rather than permission.
        if (::mount("tmpfs", stateHome.c_str(), "tmpfs", 0, "size=64k") != 0) return false;
        const std::string filler = stateHome + "/filler";
        const int fd = ::open(filler.c_str(), O_WRONLY | O_CREAT, 0600);
        const std::vector<char> block(4096, 'x');
        // Writes 4096-byte blocks until write fails or writes nothing; if open failed, fd is -1
        // and the first write ends the loop at once.
        while (::write(fd, block.data(), block.size()) > 0) {
        }
        ::close(fd);
        // True even if filling stopped early; only mount and namespace failures give false.
        return true;
    }
    // A program that stops answering fails the test instead of hanging it.
    std::string readLine() {
        // Reads one byte at a time so nothing after the newline is taken from the pipe, and the
        // next call finds it still there.
        std::string line;
        // The deadline covers the whole line, not each byte; a partial line is dropped when it
        // passes.
        const auto deadline = std::chrono::steady_clock::now() + kAnswerTime;
        for (;;) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            pollfd wait{fromChild_, POLLIN, 0};
            // poll returns 0 on timeout and a negative value on error; both count as the program
            // not answering.
            if (left.count() <= 0 || ::poll(&wait, 1, int(left.count())) <= 0) return "<eof>";
            char c = 0;
            // A read of 0 means the child closed its stdout, which happens when it ends.
            if (::read(fromChild_, &c, 1) != 1) return "<eof>";
            if (c == '\n') return line;
            line += c;
        }
    }

    // -1 whenever there is no child to signal or reap.
    pid_t pid_ = -1;
    FILE* toChild_ = nullptr;
    int fromChild_ = -1;
    bool ready_ = false;
};

// Each case gets a fresh TempFolder, so its state folder and stderr file start empty.
class SessionProgram : public ::testing::Test {
protected:
    TempFolder temp;
    // Given to the child as XDG_STATE_HOME; the program's files are looked for in its varolux
    // subfolder.
    std::string stateHome = temp.file("state");
    std::string folder = stateHome + "/varolux";
    std::string errFile = temp.file("stderr");

    // Compares the extension including its dot, for example ".recovery", and does not descend into
    // subfolders; empty if the program never made its folder.
    [[nodiscard]] std::vector<std::string> files(const std::string& extension) const {
        std::vector<std::string> found;
        if (!fs::exists(folder)) return found;
        for (const auto& entry : fs::directory_iterator(folder))
            if (entry.path().extension() == extension) found.push_back(entry.path().string());
        return found;
    }
    // Splits the stderr file on '\n'; a last line with no newline is not counted.
    [[nodiscard]] std::vector<std::string> errLines() const {
        const Bytes bytes = readBytes(errFile);
        std::vector<std::string> lines;
        std::string line;
        for (const std::uint8_t b : bytes) {
            if (b != '\n') {
                line += char(b);
                continue;
            }
            // Qt's own notes on the offscreen platform are not the program's.
            if (line.rfind("Varolux: ", 0) == 0) lines.push_back(line);
            line.clear();
        }
        return lines;
    }
};

// Values typed as a user types them: in a retained column, in a cell that is refreshed, and in
// the current cell, whose text the refresh has not reached yet.
std::vector<std::string> edit(Program& program) {
    program.send("channels 6");
    program.send("steps 8");
    program.send("cell 8 8 99");
    program.send("cell 1 1 12");
    program.send("channels 5");
    program.send("cell 4 3 abc");
    program.send("cell 3 2 7");
    program.send("cell 5 4 300");
    return program.send("dump");
}

// Checks that the offered session is exactly what the earlier program showed, and that the restore
// is undoable and cannot be offered twice.
void expectRestored(Program& program, const std::vector<std::string>& shown) {
    const std::string offer = program.answer("action LetzteSitzungwiederherstellen1");
    // The entry names steps × channels of the offered session, 8 × 5 after edit, followed by "|1"
    // for enabled.
    EXPECT_TRUE(offer.ends_with(", 8 × 5)|1")) << offer;
    EXPECT_TRUE(offer.starts_with("Letzte Sitzung wiederherstellen (")) << offer;
    program.send("trigger LetzteSitzungwiederherstellen1");
    const auto restored = program.send("dump");
    EXPECT_EQ(restored, shown);
    EXPECT_NE(std::find(restored.begin(), restored.end(), "Schritt 4|0|0|0|0|300|0|0"),
              restored.end());
    // Restoring is one step on the undo stack, so the undo entry names it and is enabled.
    EXPECT_EQ(program.answer("action Rckgngig1"), "Rückgängig: Sitzung wiederherstellen|1");
    EXPECT_EQ(program.answer("action LetzteSitzungwiederherstellen1"),
              "Letzte Sitzung wiederherstellen|0");
    // The retained column comes back with its value.
    program.send("channels 6");
    const auto grown = program.send("dump");
    EXPECT_EQ(grown.at(2 + 8), "Schritt 8|0|0|0|0|0|0|0|99");
}

TEST_F(SessionProgram, KilledProgramComesBackWithEveryCellAndBothCounts) {
    std::vector<std::string> shown;
    {
        Program first(stateHome, errFile);
        ASSERT_TRUE(first.ready());
        // On an empty state folder there is nothing to offer, so the entry is disabled.
        EXPECT_EQ(first.answer("action LetzteSitzungwiederherstellen1"),
                  "Letzte Sitzung wiederherstellen|0");
        shown = edit(first);
        ASSERT_EQ(shown.at(0), "steps: 8");
        ASSERT_EQ(shown.at(1), "channels: 5");
        // Gives the periodic write time to run; after SIGKILL only what was already written can
        // remain.
        std::this_thread::sleep_for(kWritten);
        first.kill();
    }
    // Exactly one recovery file: the killed program's.
    const auto left = files(".recovery");
    ASSERT_EQ(left.size(), 1u);
    Program second(stateHome, errFile);
    ASSERT_TRUE(second.ready());
    expectRestored(second, shown);
    // The session is the new program's own now: its file replaces the killed one's.
    std::this_thread::sleep_for(kWritten);
    const auto now = files(".recovery");
    ASSERT_EQ(now.size(), 1u);
    // After the restore the new program writes its own file under another name and the killed
    // one's is gone.
    EXPECT_NE(now.front(), left.front());
    EXPECT_EQ(second.close(), 0);
    // errFile was truncated when the second program started, so this covers only its run.
    EXPECT_EQ(errLines(), std::vector<std::string>{});
}

TEST_F(SessionProgram, ClosingWithUnsavedChangesKeepsThem) {
    std::vector<std::string> shown;
    {
        Program first(stateHome, errFile);
        ASSERT_TRUE(first.ready());
        // No wait before closing, so any edits the periodic write missed must be written during
        // the close.
        shown = edit(first);
        // Closed at once: the closing writes what the second had not.
        EXPECT_EQ(first.close(), 0);
    }
    // A normal close leaves no lock file.
    EXPECT_EQ(files(".lock").size(), 0u);
    Program second(stateHome, errFile);
    ASSERT_TRUE(second.ready());
    expectRestored(second, shown);
}

TEST_F(SessionProgram, SavedAnimationLeavesNothingToOffer) {
    {
        Program first(stateHome, errFile);
        ASSERT_TRUE(first.ready());
        edit(first);
        std::this_thread::sleep_for(kWritten);
        // The periodic write has produced a recovery file before the save.
        EXPECT_EQ(files(".recovery").size(), 1u);
        first.send("save " + temp.file("saved.dmx"));
        // Gives the program time to remove the recovery file once the save dialog has been
        // answered.
        std::this_thread::sleep_for(200ms);
        EXPECT_EQ(files(".recovery").size(), 0u);
        EXPECT_EQ(first.close(), 0);
    }
    EXPECT_TRUE(fs::exists(temp.file("saved.dmx")));
    EXPECT_EQ(files(".recovery").size(), 0u);
    EXPECT_EQ(files(".lock").size(), 0u);
    Program second(stateHome, errFile);
    ASSERT_TRUE(second.ready());
    EXPECT_EQ(second.answer("action LetzteSitzungwiederherstellen1"),
              "Letzte Sitzung wiederherstellen|0");
}

TEST_F(SessionProgram, TwoProgramsKeepTwoFiles) {
    Program first(stateHome, errFile);
    // A second stderr file, because the O_TRUNC on a shared file would wipe the first program's
    // output.
    Program second(stateHome, temp.file("stderr2"));
    ASSERT_TRUE(first.ready());
    ASSERT_TRUE(second.ready());
    first.send("cell 1 1 111");
    second.send("cell 1 1 222");
    first.send("cell 2 1 first");
    second.send("cell 2 1 second");
    std::this_thread::sleep_for(kWritten);
    // Each runs, so neither offers the other's session.
    EXPECT_EQ(first.answer("action LetzteSitzungwiederherstellen1"),
              "Letzte Sitzung wiederherstellen|0");
    const auto written = files(".recovery");
    ASSERT_EQ(written.size(), 2u);
    std::vector<std::string> texts;
    for (const auto& path : written) {
        // Reads each file with the program's own decoder and table, so the check does not depend
        // on the byte layout.
        const RecoveryState state = decodeRecovery(readBytes(path));
        StepTable table;
        table.restore(state.table);
        texts.push_back(table.cell(1, 1) + " " + table.cell(2, 1));
    }
    // directory_iterator gives no order, so the texts are sorted before comparing.
    std::sort(texts.begin(), texts.end());
    EXPECT_EQ(texts, (std::vector<std::string>{"111 first", "222 second"}));
}

TEST_F(SessionProgram, DamagedFileIsNotOfferedAndSaysSoOnce) {
    {
        Program first(stateHome, errFile);
        ASSERT_TRUE(first.ready());
        edit(first);
        std::this_thread::sleep_for(kWritten);
        first.kill();
    }
    const std::string path = files(".recovery").at(0);
    Bytes bytes = readBytes(path);
    // Flips one bit a third of the way into the file; the expected message names a checksum
    // mismatch.
    bytes[bytes.size() / 3] ^= 0x40;
    writeBytes(path, bytes);
    Program second(stateHome, errFile);
    ASSERT_TRUE(second.ready());
    EXPECT_EQ(second.answer("action LetzteSitzungwiederherstellen1"),
              "Letzte Sitzung wiederherstellen|0");
    // One line naming the damaged path, and no further lines for it during the run.
    EXPECT_EQ(errLines(), std::vector<std::string>{"Varolux: Wiederherstellungsdatei " + path +
                                                   " übergangen: Prüfsumme stimmt nicht."});
}

class UnwritableState : public SessionProgram, public ::testing::WithParamInterface<Mount> {};

TEST_P(UnwritableState, EditingGoesOnWithOneLineOnStderr) {
    // Mounting needs root; without effective uid 0 the case is skipped before any child is
    // started.
    if (::geteuid() != 0) GTEST_SKIP() << "mounting a small tmpfs needs root";
    Program program(stateHome, errFile, GetParam());
    if (!program.ready()) {
        // 77 from the child means the namespace or tmpfs could not be set up there; any other
        // failure to come up is a real failure.
        if (program.exitCode() == kCannotMount) GTEST_SKIP() << "no tmpfs can be mounted here";
        FAIL() << "the program did not come up";
    }
    const auto shown = edit(program);
    std::this_thread::sleep_for(kWritten);
    // An edit after a failed write attempt must still be taken by the grid.
    program.send("cell 6 5 42");
    std::this_thread::sleep_for(kWritten);
    const auto after = program.send("dump");
    EXPECT_EQ(after.at(0), "steps: 8");
    EXPECT_EQ(after.at(2 + 5), "Schritt 5|0|0|0|0|0|42|0");
    EXPECT_EQ(program.close(), 0);
    const auto lines = errLines();
    // Two write periods and the close have passed, yet the failure is reported only once.
    ASSERT_EQ(lines.size(), 1u);
    if (GetParam() == Mount::Full) {
        EXPECT_NE(lines[0].find("Zu wenig Speicherplatz"), std::string::npos) << lines[0];
    } else {
        EXPECT_NE(lines[0].find("keine Wiederherstellung"), std::string::npos) << lines[0];
    }
}

// A logout, kill or Ctrl+C: the work typed just before is in the recovery file, the lock is gone
// and the next start offers the work.
class EndedBySignal : public SessionProgram, public ::testing::WithParamInterface<int> {};

TEST_P(EndedBySignal, KeepsTheLastEditsAndRemovesTheLock) {
    std::vector<std::string> shown;
    {
        Program first(stateHome, errFile);
        ASSERT_TRUE(first.ready());
        shown = edit(first);
        // The program must end through its own exit with 128 plus the signal, not be killed by it.
        EXPECT_EQ(first.endWith(GetParam()), 128 + GetParam());
    }
    // The signal path removes the lock as a normal close does, and still leaves the recovery file.
    EXPECT_EQ(files(".lock").size(), 0u);
    ASSERT_EQ(files(".recovery").size(), 1u);
    Program second(stateHome, errFile);
    ASSERT_TRUE(second.ready());
    expectRestored(second, shown);
    EXPECT_EQ(errLines(), std::vector<std::string>{});
}

// Names each case after its signal; SIGINT is the only value left for default.
INSTANTIATE_TEST_SUITE_P(Signals, EndedBySignal, ::testing::Values(SIGTERM, SIGHUP, SIGINT),
                         [](const auto& info) {
                             switch (info.param) {
                                 case SIGTERM:
                                     return "SIGTERM";
                                 case SIGHUP:
                                     return "SIGHUP";
                                 default:
                                     return "SIGINT";
                             }
                         });

// As under nohup: the program keeps running through a logout.
TEST_F(SessionProgram, ASignalIgnoredAtTheStartStaysIgnored) {
    // SIGHUP is ignored in the child before exec, as nohup would do.
    Program program(stateHome, errFile, Mount::None, {}, SIGHUP);
    ASSERT_TRUE(program.ready());
    program.send("cell 3 1 7");
    ::kill(program.pid(), SIGHUP);
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(program.send("dump").at(3), "Schritt 1|0|0|7|0");
    // SIGTERM, which was not ignored, still ends the program with 128 + 15 = 143.
    EXPECT_EQ(program.endWith(SIGTERM), 128 + SIGTERM);
}

// Rebuilds the bar's text from the time stored in the recovery file, formatted in UTC to match the
// child's TZ; the leading "1|" is the visibility describe prints.
std::string offerOf(const std::string& recoveryPath) {
    const std::time_t writtenAt = std::time_t(decodeRecovery(readBytes(recoveryPath)).writtenAt);
    std::tm utc{};
    ::gmtime_r(&writtenAt, &utc);
    char when[32];
    std::strftime(when, sizeof when, "%d.%m.%Y, %H:%M", &utc);
    return std::string("1|Ungesicherte Änderungen vom ") + when +
           " (8 × 5) können wiederhergestellt werden.";
}

TEST_F(SessionProgram, StartOffersTheWorkOfAKilledProgramInABar) {
    std::vector<std::string> shown;
    {
        Program first(stateHome, errFile);
        ASSERT_TRUE(first.ready());
        // On a fresh start the bar exists but is hidden, and it has no text of its own.
        EXPECT_EQ(first.answer("widget RecoveryBar"), "0|");
        shown = edit(first);
        std::this_thread::sleep_for(kWritten);
        first.kill();
    }
    const auto left = files(".recovery");
    ASSERT_EQ(left.size(), 1u);
    Program second(stateHome, errFile);
    ASSERT_TRUE(second.ready());
    EXPECT_EQ(second.answer("widget RecoveryBar"), "1|");
    EXPECT_EQ(second.answer("widget RecoveryOfferLabel"), offerOf(left.front()));
    EXPECT_EQ(second.answer("widget RecoveryRestoreButton"), "1|Wiederherstellen");
    EXPECT_EQ(second.answer("widget RecoveryDiscardButton"), "1|Verwerfen");
    // The menu entry stays, and the keyboard is in the grid as at every start.
    EXPECT_TRUE(second.answer("action LetzteSitzungwiederherstellen1").ends_with(", 8 × 5)|1"));
    // The bar does not take the keyboard from the grid.
    EXPECT_EQ(second.answer("focus"), "grid");
    // Restoring through the bar's button must also hide the bar and leave the keyboard in the
    // grid.
    second.send("click RecoveryRestoreButton");
    EXPECT_EQ(second.answer("focus"), "grid");
    EXPECT_EQ(second.answer("widget RecoveryBar"), "0|");
    EXPECT_EQ(second.send("dump"), shown);
    EXPECT_EQ(second.answer("action Rckgngig1"), "Rückgängig: Sitzung wiederherstellen|1");
}

TEST_F(SessionProgram, DiscardedWorkIsOfferedNoMore) {
    {
        Program first(stateHome, errFile);
        ASSERT_TRUE(first.ready());
        edit(first);
        // The close writes the edits, so the next start has something to offer.
        EXPECT_EQ(first.close(), 0);
    }
    {
        Program second(stateHome, errFile);
        ASSERT_TRUE(second.ready());
        EXPECT_EQ(second.answer("widget RecoveryBar"), "1|");
        second.send("click RecoveryDiscardButton");
        EXPECT_EQ(second.answer("widget RecoveryBar"), "0|");
        EXPECT_EQ(second.answer("focus"), "grid");
        const auto untouched = second.send("dump");
        // Discarding leaves the table as a fresh start has it: 4 steps, 2 channels.
        EXPECT_EQ(untouched.at(0), "steps: 4");
        EXPECT_EQ(untouched.at(1), "channels: 2");
        // Discarding also deletes the recovery file, so no later start can offer it.
        EXPECT_EQ(files(".recovery").size(), 0u);
        EXPECT_EQ(second.close(), 0);
    }
    Program third(stateHome, errFile);
    ASSERT_TRUE(third.ready());
    EXPECT_EQ(third.answer("widget RecoveryBar"), "0|");
    EXPECT_EQ(third.answer("action LetzteSitzungwiederherstellen1"),
              "Letzte Sitzung wiederherstellen|0");
}

// The locale as the environment names it, generated on this system or not: numbers as the user
// asked for them, and the C library's characters UTF-8 for the window titles.
struct LocaleCase {
    // Case name; "Nothing" also means no LOCPATH is set.
    const char* name;
    std::vector<Variable> environment;
    // Whether de_DE.UTF-8 is compiled into the case's own locale folder.
    bool generated;
    // codeset|LC_CTYPE|LC_ALL|1000
    const char* expected;
};

// Lets gtest print the parameter by its name.
void PrintTo(const LocaleCase& locale, std::ostream* out) { *out << locale.name; }

class EnvironmentLocale : public SessionProgram, public ::testing::WithParamInterface<LocaleCase> {
protected:
    // A locale folder of the test's own: the C.UTF-8 of the system, and de_DE.UTF-8 when asked.
    std::string localeFolder(bool generated) {
        // Passed to the program as LOCPATH, so only the locales linked or compiled here can be
        // found.
        const std::string path = temp.file("locales");
        fs::create_directories(path);
        // C.UTF-8 has to be reachable under LOCPATH as well, or it could not be loaded from there.
        fs::create_directory_symlink("/usr/lib/locale/C.utf8", path + "/C.utf8");
        if (generated) {
            const std::string command =
                "localedef -i de_DE -f UTF-8 '" + path + "/de_DE.UTF-8' >/dev/null 2>&1";
            // An empty path makes the case skip, since localedef could not compile the locale.
            if (std::system(command.c_str()) != 0) return {};
        }
        return path;
    }
};

TEST_P(EnvironmentLocale, NumbersFollowItAndCharactersAreUtf8) {
    const LocaleCase& locale = GetParam();
    // Unsets the parent's locale variables first, so the expected values depend only on the case.
    std::vector<Variable> environment{{"LANG", {}},     {"LANGUAGE", {}},   {"LC_ALL", {}},
                                      {"LC_CTYPE", {}}, {"LC_NUMERIC", {}}, {"LOCPATH", {}}};
    if (!fs::exists("/usr/lib/locale/C.utf8")) GTEST_SKIP() << "no C.UTF-8 locale here";
    if (std::string(locale.name) != "Nothing") {
        const std::string folder = localeFolder(locale.generated);
        if (folder.empty()) GTEST_SKIP() << "localedef cannot make de_DE.UTF-8 here";
        // Comes after the unset of LOCPATH above, so this value wins.
        environment.push_back({"LOCPATH", folder});
    }
    environment.insert(environment.end(), locale.environment.begin(), locale.environment.end());
    Program program(stateHome, errFile, Mount::None, environment);
    ASSERT_TRUE(program.ready());
    EXPECT_EQ(program.answer("locale"), locale.expected);
    // Typed, the count keeps its text; set by an operation, it is written in the number format.
    program.send("steps 999");
    program.send("trigger Zeileeinfgen1");
    EXPECT_EQ(program.send("dump").at(0),
              std::string("steps: ") +
                  std::string(locale.expected).substr(std::string(locale.expected).rfind('|') + 1));
}

// Only a generated de_DE.UTF-8 changes the C library's LC_CTYPE; otherwise it stays C.UTF-8 while
// numbers still follow the named locale.
INSTANTIATE_TEST_SUITE_P(
    Locales, EnvironmentLocale,
    ::testing::Values(LocaleCase{"Nothing", {}, false, "UTF-8|C.UTF-8|(unset)|1,000"},
                      LocaleCase{"GermanNotGenerated",
                                 {{"LC_ALL", "de_DE.UTF-8"}},
                                 false,
                                 "UTF-8|C.UTF-8|de_DE.UTF-8|1.000"},
                      LocaleCase{"GermanLangNotGenerated",
                                 {{"LANG", "de_DE.UTF-8"}},
                                 false,
                                 "UTF-8|C.UTF-8|(unset)|1.000"},
                      LocaleCase{"GermanGenerated",
                                 {{"LC_ALL", "de_DE.UTF-8"}},
                                 true,
                                 "UTF-8|de_DE.UTF-8|de_DE.UTF-8|1.000"}),
    [](const auto& info) { return std::string(info.param.name); });

// Names each case after its mount: ReadOnly or Full.
INSTANTIATE_TEST_SUITE_P(Folders, UnwritableState, ::testing::Values(Mount::ReadOnly, Mount::Full),
                         [](const auto& info) {
                             return info.param == Mount::ReadOnly ? "ReadOnly" : "Full";
                         });

}  // namespace
