/*
 * Checks the keeping of a process's own standard error from two sides. The fixture tests point
 * descriptor 2 at a file standing in for a terminal, start keeping, write through the log or with
 * raw writes, and compare that file with what keptSince returns. The crash test spawns a separate
 * program, because abort() would end the test process too. Text may reach the file and the kept
 * store some time after the write returns, so checks made while keeping runs poll through
 * waitUntil. Descriptor 2 must be redirected before keeping starts, and keeping must stop before
 * it is restored.
 */
#include "core/OwnOutputKeeper.h"
#include "log/Log.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <functional>
#include <thread>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace orvelo::keeping_test {
namespace {

constexpr int kWaitMs = 30000;

// A file that can't be opened reads as empty, so a polled condition on it just stays false.
QByteArray contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The condition is evaluated again after the loop, so one that turns true right at the deadline
// still counts. It runs many times and must have no side effects.
bool waitUntil(const std::function<bool()>& condition) {
    QDeadlineTimer deadline(kWaitMs);
    while (!condition() && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return condition();
}

// Device and inode together identify a file however it was opened. EXPECT_EQ is needed here
// because ASSERT_EQ can't be used in a function that returns a value.
std::pair<dev_t, ino_t> fileOf(int descriptor) {
    struct stat status {};
    EXPECT_EQ(::fstat(descriptor, &status), 0);
    return {status.st_dev, status.st_ino};
}

// False both when nothing is being kept and when the text is missing; a test that must tell these
// apart checks has_value() itself.
bool keptHolds(int minutes, const QByteArray& text) {
    const auto kept = own_output::keptSince(minutes);
    return kept && kept->contains(text);
}

// The process's standard error goes into a file for the test, as it would to a terminal, and
// back where it went when the test ends.
class OwnOutputKeeper : public ::testing::Test {
protected:
    void SetUp() override {
        // The duplicate holds the original target open while descriptor 2 points elsewhere, and
        // close-on-exec keeps it out of spawned programs.
        savedError = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0);
        const int file =
            ::open(QFile::encodeName(terminal()).constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
        ASSERT_GE(file, 0);
        ::dup2(file, STDERR_FILENO);
        ::close(file);
    }
    void TearDown() override {
        // This comes first because stopping leaves descriptor 2 on the terminal file, as the first
        // test checks; the other order could undo the restore. That test has already stopped
        // keeping, so a second stop must do no harm.
        own_output::stopKeeping();
        ::dup2(savedError, STDERR_FILENO);
        ::close(savedError);
    }
    QString terminal() const { return dir.filePath(QStringLiteral("terminal.txt")); }

    QTemporaryDir dir;
    int savedError = -1;
};

TEST_F(OwnOutputKeeper, PassesEveryThreadsLinesOnAtOnceAndKeepsThoseOfTheLastMinutes) {
    ASSERT_TRUE(own_output::startKeeping());
    log::line("KEEP-TEST", "from the main thread");
    std::thread([] {
        const char text[] = "raw write from another thread\n";
        EXPECT_EQ(::write(STDERR_FILENO, text, sizeof text - 1), ssize_t(sizeof text - 1));
    }).join();
    const QByteArray logLine = "[KEEP-TEST] from the main thread\n";
    const QByteArray rawLine = "raw write from another thread\n";
    // Other lines of the process (a library's warning) may come between.
    EXPECT_TRUE(
        waitUntil([&] { return contents(terminal()).contains(logLine) && contents(terminal()).contains(rawLine); }));
    EXPECT_TRUE(waitUntil([&] { return keptHolds(15, logLine) && keptHolds(15, rawLine); }));
    // Nothing of it was written within no time at all.
    ASSERT_TRUE(own_output::keptSince(0).has_value());
    // An engaged but empty result differs from the nullopt expected below once keeping has
    // stopped.
    EXPECT_FALSE(own_output::keptSince(0)->contains(logLine));

    own_output::stopKeeping();
    EXPECT_FALSE(own_output::keptSince(15).has_value());
    struct stat status {};
    ASSERT_EQ(::stat(QFile::encodeName(terminal()).constData(), &status), 0);
    EXPECT_EQ(fileOf(STDERR_FILENO), std::make_pair(status.st_dev, status.st_ino));
    // With keeping stopped, the line goes straight to the file, so it is checked without waiting.
    log::line("KEEP-TEST", "after the keeping");
    EXPECT_TRUE(contents(terminal()).endsWith("[KEEP-TEST] after the keeping\n"));
}

TEST_F(OwnOutputKeeper, KeepsOnlyTheLatestOutputWhenItOutgrowsItsRoom) {
    ASSERT_TRUE(own_output::startKeeping());
    // 12 MiB in lines of 4 KiB, numbered: more than the 8 MiB kept.
    constexpr int kLines = 3 * 1024;
    constexpr qsizetype kLineBytes = 4096;
    const auto numbered = [](int line) { return QByteArray::number(line).rightJustified(8, '0') + ' '; };
    for (int line = 0; line < kLines; ++line) {
        // 8 digits, a space, 4086 fill bytes and a newline make exactly 4096 bytes, so 3072 lines
        // give 12,582,912 bytes.
        const QByteArray text = numbered(line) + QByteArray(kLineBytes - 10, 'x') + '\n';
        ASSERT_EQ(::write(STDERR_FILENO, text.constData(), size_t(text.size())), ssize_t(text.size()));
    }
    EXPECT_TRUE(waitUntil([&] { return QFileInfo(terminal()).size() >= kLines * kLineBytes; }));
    EXPECT_TRUE(contents(terminal()).contains(numbered(kLines - 1)));
    ASSERT_TRUE(waitUntil([&] { return keptHolds(15, numbered(kLines - 1)); }));
    const QByteArray kept = *own_output::keptSince(15);
    EXPECT_LE(kept.size(), 8 * 1024 * 1024);
    EXPECT_GE(kept.size(), 7 * 1024 * 1024);
    EXPECT_FALSE(kept.contains(numbered(0)));
    EXPECT_TRUE(kept.endsWith(QByteArray(kLineBytes - 10, 'x') + '\n'));
}

struct CrashCase {
    const char* name;
    bool toPipe;
    const char* said;
};

// The program ends by abort() right after its last line: the line must still get out.
TEST(OwnOutputKeeperCrash, AProgramThatCrashesStillHasItsLastWordsPassedOn) {
    const CrashCase cases[] = {
        {"standard error in a file", false, "keeping\n"},
        // Whoever reads the pipe keeps the lines; the program leaves it alone.
        {"standard error in a pipe", true, "not keeping\n"},
    };
    for (const CrashCase& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString out = dir.filePath(QStringLiteral("out.txt"));
        const QString err = dir.filePath(QStringLiteral("err.txt"));
        // The pipe is made in both cases. In the file case the child gets neither end, so the read
        // loop below meets end of file at once.
        int pipe[2] = {-1, -1};
        ASSERT_EQ(::pipe2(pipe, O_CLOEXEC), 0);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, QFile::encodeName(out).constData(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (c.toPipe)
            posix_spawn_file_actions_adddup2(&actions, pipe[1], STDERR_FILENO);
        else
            posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, QFile::encodeName(err).constData(),
                                             O_WRONLY | O_CREAT | O_TRUNC, 0600);
        char program[] = ORVELO_OWN_OUTPUT_PROGRAM;
        char* argv[] = {program, nullptr};
        pid_t child = -1;
        ASSERT_EQ(::posix_spawn(&child, program, &actions, nullptr, argv, environ), 0);
        posix_spawn_file_actions_destroy(&actions);
        ::close(pipe[1]);
        QByteArray fromPipe;
        char buffer[4096];
        // End of file comes only when no write end is open, which is why the parent closes its own
        // first. Draining before waitpid keeps the child from blocking on a full pipe.
        for (ssize_t got; (got = ::read(pipe[0], buffer, sizeof buffer)) > 0;) fromPipe.append(buffer, got);
        ::close(pipe[0]);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGABRT) << status;
        EXPECT_EQ(contents(out), c.said);
        // The pipe was read to its end, so its text is complete. The file is polled instead, since
        // the child's exit alone doesn't show that its last line has arrived there.
        const QByteArray lastWords = "LAST WORDS BEFORE THE CRASH\n";
        if (c.toPipe)
            EXPECT_TRUE(fromPipe.endsWith(lastWords)) << fromPipe.toStdString();
        else
            EXPECT_TRUE(waitUntil([&] { return contents(err).endsWith(lastWords); })) << contents(err).toStdString();
    }
}

}  // namespace
}  // namespace orvelo::keeping_test
