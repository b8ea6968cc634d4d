/*
 * Tests both ways of saving logs, with folders, clock and journal tool under the test's control. A
 * recording points standard output and standard error of the whole process at a file until it is
 * stopped, so its fixture makes sure that it ends. A snapshot runs the journal tool once for the
 * program's lines and once for the kernel's, and needs the event loop to turn until busy() is
 * false. Shell scripts take the tool's place and note how they were called. The remaining cases
 * cover the identity line at the head of each log and the folder's permissions.
 */
#include "core/LogCapture.h"
#include "core/OwnOutputKeeper.h"
#include "log/Log.h"

#include "FaultyDisk.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <functional>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orvelo {
namespace {

// An upper limit in milliseconds; a wait ends as soon as its condition holds, so the full 30 s
// pass only on failure.
constexpr int kWaitMs = 30000;
// 14:03:09 on 2 March 2025, local time: every file of a test is stamped in the same second.
const QDateTime kStamp(QDate(2025, 3, 2), QTime(14, 3, 9));
// The stamp in both names is kStamp written as date and time, so a change there must be repeated
// here.
const QString kRecording = QStringLiteral("ORVELO_recording_20250302_140309.log");
const QString kSnapshot = QStringLiteral("ORVELO_snapshot_20250302_140309.log");

QByteArray contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Makes the parent folders as well. The file is closed before its permissions are set, which
// matters for scripts: Linux refuses to execute a file that is still open for writing.
void writeFile(const QString& path, const QByteArray& bytes, QFile::Permissions permissions = {}) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
    file.close();
    if (permissions) file.setPermissions(permissions);
}

// Puts expected names in the order in which logFiles() lists them. A space sorts before a dot, so
// "…140309 2.log" comes ahead of "…140309.log".
QStringList sorted(QStringList names) {
    names.sort();
    return names;
}

mode_t modeOf(const QString& path) {
    // lstat looks at the path itself, so a link would show its own mode and not that of its
    // target.
    struct stat status {};
    EXPECT_EQ(::lstat(QFile::encodeName(path).constData(), &status), 0) << path.toStdString();
    return status.st_mode & 07777;
}

// Which file a descriptor is open on.
std::pair<dev_t, ino_t> fileOf(int descriptor) {
    struct stat status {};
    EXPECT_EQ(::fstat(descriptor, &status), 0);
    // Device and inode together identify a file whatever its path, so equal pairs mean that two
    // descriptors lead to the same file.
    return {status.st_dev, status.st_ino};
}

bool waitUntil(const std::function<bool()>& condition) {
    // Events are handled while waiting because a snapshot makes its progress through the event
    // loop; sleeping alone would never see it finish.
    QDeadlineTimer deadline(kWaitMs);
    while (!condition() && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // Asked once more, so that a condition met by the last round of events still counts.
    return condition();
}

// Keeps everything under one temporary folder. The log folder itself is not created here, so each
// test decides whether it exists, with what mode, or whether something else is in its place.
class LogCaptureTest : public ::testing::Test {
protected:
    QString folder() const { return dir.path() + QStringLiteral("/Documents/ORVELO Logs"); }
    QString inFolder(const QString& name) const { return folder() + u'/' + name; }

    LogCaptureServices services(const QString& tool = QStringLiteral("/usr/bin/journalctl")) {
        // The callbacks note their paths in the fixture's lists through this, so a capture must
        // not outlive its fixture. The clock stands still, which makes file names predictable and
        // forces collisions between logs of the same kind.
        LogCaptureServices made;
        made.logsFolder = folder();
        made.journalTool = tool;
        made.identity.build = QStringLiteral("42");
        made.revealFile = [this](const QString& file) { revealed << file; };
        made.openFolder = [this](const QString& opened) { openedFolders << opened; };
        made.now = [] { return kStamp; };
        return made;
    }

    // A journal tool that notes each run's arguments, one a line and "--" after each run,
    // prints `own` bytes for the program's run and `kernel` for the kernel's, then exits
    // with `status`; `stderrText` goes to its standard error.
    QString fakeTool(int own, int kernel, int status = 0, const QByteArray& stderrText = {}) {
        // The path is fixed, so a second call replaces the first script.
        const QString path = dir.path() + QStringLiteral("/fake-journalctl");
        // The kernel's run is recognised by _TRANSPORT=kernel among the arguments. With own = 3
        // and kernel = 2, one run prints "ooo" and the other "kk", so the saved text shows which
        // answer came first.
        QByteArray script = "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done >> '" +
                            QFile::encodeName(runsFile()) + "'\necho -- >> '" + QFile::encodeName(runsFile()) +
                            "'\ncase \"$*\" in\n*_TRANSPORT=kernel*) head -c " + QByteArray::number(kernel) +
                            " /dev/zero | tr '\\0' k ;;\n*) head -c " + QByteArray::number(own) +
                            " /dev/zero | tr '\\0' o ;;\nesac\n";
        // The text goes between single quotes in the script, so it must not contain one. It is
        // printed by both runs, as is the exit status returned.
        if (!stderrText.isEmpty()) script += "printf '%s' '" + stderrText + "' >&2\n";
        script += "exit " + QByteArray::number(status) + "\n";
        writeFile(path, script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path;
    }
    QString runsFile() const { return dir.path() + QStringLiteral("/runs.txt"); }

    // A journal tool that runs `script` with /bin/sh, in the test's folder.
    QString scriptTool(const QByteArray& script) {
        const QString path = dir.path() + QStringLiteral("/script-journalctl");
        // The change of folder lets scripts use bare names such as go and tool.pid, which the test
        // then finds in its own folder.
        writeFile(path, "#!/bin/sh\ncd '" + QFile::encodeName(dir.path()) + "' || exit 1\n" + script,
                  QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path;
    }

    QStringList logFiles() const {
        // QDir::System also lists entries that are not regular files, such as broken links, so a
        // stray one would show up in the comparison.
        return QDir(folder()).entryList(QDir::Files | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    }

    QTemporaryDir dir;
    QStringList revealed;
    QStringList openedFolders;
};

// Recording moves descriptors 1 and 2 of the whole process: its cases check only their own
// marker lines, since the test framework writes to standard output too.
class LogCaptureRecording : public LogCaptureTest {
protected:
    // An ASSERT that fails midway leaves the test with descriptors 1 and 2 still redirected.
    // Stopping here gives them back before the next test writes anything.
    void TearDown() override {
        if (capture && capture->isRecording()) capture->stopRecording();
    }
    std::unique_ptr<LogCapture> capture;
};

TEST_F(LogCaptureRecording, CarriesEveryThreadsOutputUntilStoppedThenPutsTheDescriptorsBack) {
    // Noted before the recording starts, to compare with after the stop.
    const auto outBefore = fileOf(STDOUT_FILENO);
    const auto errBefore = fileOf(STDERR_FILENO);
    capture = std::make_unique<LogCapture>(services());
    capture->startRecording();
    ASSERT_TRUE(capture->isRecording());
    EXPECT_EQ(capture->lastMessage(), QStringLiteral("Recording to ") + kRecording);
    const QString file = inFolder(kRecording);
    struct stat status {};
    ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &status), 0);
    // Both descriptors must be open on the very file that the path names, not merely on files of
    // their own.
    EXPECT_EQ(fileOf(STDOUT_FILENO), std::make_pair(status.st_dev, status.st_ino));
    EXPECT_EQ(fileOf(STDERR_FILENO), std::make_pair(status.st_dev, status.st_ino));

    // The lines take different routes, one straight to the descriptor and two through the C
    // streams, and come from another thread. Redirecting the descriptors themselves has to catch
    // them all.
    std::thread([] {
        const char out[] = "MARK-THREAD-FD1\n";
        EXPECT_EQ(::write(STDOUT_FILENO, out, sizeof out - 1), ssize_t(sizeof out - 1));
        std::fputs("MARK-THREAD-STDERR\n", stderr);
        // The C library may hold this line in its buffer until the recording stops. It must still
        // end up in the recording and not in the output that is put back.
        std::fputs("MARK-THREAD-STDOUT\n", stdout);
    }).join();
    // A second start changes nothing: no other file, no other message.
    capture->startRecording();
    // The clock has not moved, so a second file would show here under a name ending in " 2.log".
    EXPECT_EQ(logFiles(), QStringList{kRecording});
    EXPECT_EQ(capture->lastMessage(), QStringLiteral("Recording to ") + kRecording);

    capture->stopRecording();
    std::fputs("MARK-AFTER-STOP\n", stderr);
    std::fputs("MARK-AFTER-STOP\n", stdout);
    EXPECT_FALSE(capture->isRecording());
    EXPECT_EQ(fileOf(STDOUT_FILENO), outBefore);
    EXPECT_EQ(fileOf(STDERR_FILENO), errBefore);
    EXPECT_EQ(capture->lastMessage(), QStringLiteral("Saved ") + kRecording);
    EXPECT_EQ(revealed, QStringList{file});

    const QByteArray text = contents(file);
    ASSERT_TRUE(text.startsWith("[LOG-ID] ORVELO build 42 | computer ")) << text.left(200).toStdString();
    // The identity line heads the file; only the uptime may have moved on since.
    const auto withoutUptime = [](QString line) {
        // Turns " | up 12 s | " into " | up _ s | ", so that two lines made a second apart compare
        // equal.
        return line.replace(QRegularExpression(QStringLiteral(" \\| up \\d+ s \\| ")), QStringLiteral(" | up _ s | "));
    };
    // The + 1 keeps the line break, which identityLine() puts at the end of its line as well.
    EXPECT_EQ(withoutUptime(QString::fromUtf8(text.left(text.indexOf('\n') + 1))),
              withoutUptime(LogCapture::identityLine(services().identity)));
    for (const char* line : {"[LOG-CAPTURE] recording started (ORVELO build 42)\n", "MARK-THREAD-FD1\n",
                             "MARK-THREAD-STDERR\n", "MARK-THREAD-STDOUT\n", "[LOG-CAPTURE] recording stopped\n"})
        EXPECT_TRUE(text.contains(line)) << line;
    EXPECT_FALSE(text.contains("MARK-AFTER-STOP"));

    // Stopping again changes nothing and shows nothing.
    capture->stopRecording();
    EXPECT_EQ(capture->lastMessage(), QStringLiteral("Saved ") + kRecording);
    EXPECT_EQ(revealed.size(), 1);
}

TEST_F(LogCaptureRecording, SameSecondRecordingsGoBesideEachOtherNeverOverALinkOrAnEarlierFile) {
    // A link planted at the stamped name is taken as taken, never followed.
    const QString target = dir.path() + QStringLiteral("/elsewhere.txt");
    writeFile(target, "untouched\n");
    capture = std::make_unique<LogCapture>(services());
    // Creates the folder, without which the link below could not be placed in it.
    capture->revealFolder();
    ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(inFolder(kRecording)).constData()), 0);
    // The link already holds the stamped name, so the two recordings take the names with 2 and 3.
    for (const char* marker : {"MARK-FIRST\n", "MARK-SECOND\n"}) {
        capture->startRecording();
        std::fputs(marker, stderr);
        capture->stopRecording();
    }
    const QString second = QStringLiteral("ORVELO_recording_20250302_140309 2.log");
    const QString third = QStringLiteral("ORVELO_recording_20250302_140309 3.log");
    EXPECT_EQ(logFiles(), sorted({kRecording, second, third}));
    EXPECT_EQ(contents(target), "untouched\n");
    EXPECT_TRUE(contents(inFolder(second)).contains("MARK-FIRST\n"));
    // The first file must not go on receiving output once the second recording has begun.
    EXPECT_FALSE(contents(inFolder(second)).contains("MARK-SECOND"));
    EXPECT_TRUE(contents(inFolder(third)).contains("MARK-SECOND\n"));
    EXPECT_EQ(capture->lastMessage(), QStringLiteral("Saved ") + third);
    // Only the user reads the files and the folder.
    EXPECT_EQ(modeOf(folder()), mode_t(0700));
    EXPECT_EQ(modeOf(inFolder(second)), mode_t(0600));
    EXPECT_EQ(modeOf(inFolder(third)), mode_t(0600));
}

TEST_F(LogCaptureRecording, AStartThatCannotMakeItsFileSaysWhyAndMovesNothing) {
    const auto outBefore = fileOf(STDOUT_FILENO);
    const auto errBefore = fileOf(STDERR_FILENO);
    struct Case {
        const char* name;
        // A function and not a path, so the files a case needs are made when its turn comes, not
        // while the table is built.
        std::function<QString()> folder;
        QString message;
    };
    const std::vector<Case> cases = {
        {"a file where a folder should be",
         [this] {
             // A plain file cannot contain a folder, so creating one beneath it fails with "Not a
             // directory".
             writeFile(dir.path() + QStringLiteral("/plain"), "x");
             return dir.path() + QStringLiteral("/plain/ORVELO Logs");
         },
         QStringLiteral("Couldn't create logs folder: Not a directory")},
        // A folder path so long that the file's name takes it past what the system opens.
        {"a name too long to open",
         [this] {
             // Adds components of at most 200 letters, below the usual limit of 255 for a name,
             // until the path is exactly 4066 characters long. The folder itself stays under 4096,
             // but the slash and the 36 characters of the file's name bring it to 4103, so only
             // opening the file fails.
             QString deep = dir.path();
             while (deep.size() < 4096 - 30)
                 deep += u'/' + QString(std::min<qsizetype>(200, 4096 - 31 - deep.size()), u'd');
             return deep;
         },
         QStringLiteral("Couldn't open ") + kRecording},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogCaptureServices made = services();
        made.logsFolder = c.folder();
        capture = std::make_unique<LogCapture>(made);
        capture->startRecording();
        EXPECT_FALSE(capture->isRecording());
        EXPECT_EQ(capture->lastMessage(), c.message);
        EXPECT_EQ(fileOf(STDOUT_FILENO), outBefore);
        EXPECT_EQ(fileOf(STDERR_FILENO), errBefore);
        // Nothing to stop, nothing saved.
        capture->stopRecording();
        // The reason for the failed start must survive a stop that had nothing to stop.
        EXPECT_EQ(capture->lastMessage(), c.message);
        EXPECT_TRUE(revealed.isEmpty());
    }
}

// One machine as identityLine() would find it: the files present under a root folder, the build it
// is given, and the parts expected in the line.
struct IdentityCase {
    const char* name;
    std::vector<std::pair<const char*, QByteArray>> files;  // under the system root
    QString build;
    QString expectedBuild;
    QString expectedModel;
    QString expectedSystemStart;  // before ", <kernel>"
};

TEST_F(LogCaptureTest, IdentityLineNamesBuildMachineAndSystemInOneLine) {
    // The device tree text is given with its length, 18 characters and the closing NUL, because
    // the plain constructor would stop at the NUL. The NUL must not appear in the model. An empty
    // build shows as "?", and line breaks inside a value become spaces.
    const std::vector<IdentityCase> cases = {
        {"DMI and os-release",
         {{"sys/class/dmi/id/sys_vendor", "Acme Corp\n"},
          {"sys/class/dmi/id/product_name", "Show Box 9\n"},
          {"etc/os-release", "NAME=Test\nPRETTY_NAME=\"Test OS 1 (unit)\"\nID=test\n"}},
         QStringLiteral("1207"),
         QStringLiteral("1207"),
         QStringLiteral("Acme Corp Show Box 9"),
         QStringLiteral("Test OS 1 (unit), ")},
        {"a board's device tree, os-release under /usr/lib, no build",
         {{"sys/firmware/devicetree/base/model", QByteArray("Pi Board 5 Rev 1.0\0", 19)},
          {"usr/lib/os-release", "PRETTY_NAME='Board OS'\n"}},
         QString(),
         QStringLiteral("?"),
         QStringLiteral("Pi Board 5 Rev 1.0"),
         QStringLiteral("Board OS, ")},
        {"nothing to read", {}, QStringLiteral("7"), QStringLiteral("7"), QString(), QString()},
        {"line breaks in the sources stay out of the line",
         {{"sys/class/dmi/id/product_name", "Box\n[LOG-ID] forged\n"},
          {"etc/os-release", "PRETTY_NAME=\"Two\rLines\"\n"}},
         QStringLiteral("3\n4"),
         QStringLiteral("3 4"),
         QStringLiteral("Box [LOG-ID] forged"),
         QStringLiteral("Two Lines, ")},
    };
    for (const IdentityCase& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir root;
        // The paths have no leading slash, so they land under the temporary root that
        // identityLine() is told to read from.
        for (const auto& [path, bytes] : c.files) writeFile(root.path() + u'/' + QLatin1String(path), bytes);
        const QString line = LogCapture::identityLine({c.build, root.path()});
        // The expected parts are escaped because they hold characters with a meaning in patterns,
        // such as the brackets of "Test OS 1 (unit)". No free field may contain a bar or a line
        // break, so a value cannot run into the next field.
        const QRegularExpression format(
            QStringLiteral("^\\[LOG-ID\\] ORVELO build %1 \\| computer [^|\\n]+ \\| user [^|\\n]+ \\| model %2 \\| "
                           "%3Linux [^ |\\n]+ [^ |\\n]+ \\| up (\\d+) s \\| pid %4\\n$")
                .arg(QRegularExpression::escape(c.expectedBuild), QRegularExpression::escape(c.expectedModel),
                     QRegularExpression::escape(c.expectedSystemStart), QString::number(::getpid())));
        const QRegularExpressionMatch match = format.match(line);
        ASSERT_TRUE(match.hasMatch()) << line.toStdString();
        EXPECT_EQ(line.count(u'\n'), 1);
        // The system's uptime, as the kernel counts it.
        const double uptime = contents(QStringLiteral("/proc/uptime")).split(' ').value(0).toDouble();
        EXPECT_NEAR(match.captured(1).toDouble(), uptime, 2.0);
    }
}

class LogCaptureSnapshot : public LogCaptureTest {};

const QByteArray kNoOwnLines = "[LOG-CAPTURE] The journal holds no lines of ORVELO from the last 15 minutes\n";
// This note appears only in the file. The message shown to the user mentions missing lines of the
// program, but not missing driver lines.
const QByteArray kNoDriverLines =
    "[LOG-CAPTURE] The journal holds no kernel lines about the AJA or DeckLink drivers from the last 15 minutes\n";
const QString kNoOwnLinesMessage = QStringLiteral("; the journal holds no lines of ORVELO from the last 15 minutes");

struct KilobyteCase {
    int own;
    int kernel;
    // What the report says after the file's name.
    QString report;
};

TEST_F(LogCaptureSnapshot, SavesTheIdentityLineAndTheJournalsAnswersAndSaysWhichHadNothing) {
    // The size counts the journal's answers alone, in whole kilobytes rounded down: 0 + 3000 gives
    // 2, 1024 + 1023 gives 1. With 2047 + 0 it stays at 1 although the note about the drivers
    // would take it past 2048, so notes are not counted. When both answers are empty, no size is
    // given.
    const std::vector<KilobyteCase> cases = {
        {0, 0, kNoOwnLinesMessage},
        {0, 3000, QStringLiteral(" (2 KB)") + kNoOwnLinesMessage},
        {2047, 0, QStringLiteral(" (1 KB)")},
        {1024, 1023, QStringLiteral(" (1 KB)")},
        {2048, 0, QStringLiteral(" (2 KB)")},
        {1024, 1024, QStringLiteral(" (2 KB)")},
        {5000, 300, QStringLiteral(" (5 KB)")},
    };
    for (const KilobyteCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.own << " + " << c.kernel << " bytes");
        // The clock stands still, so a snapshot left from the previous case would push this one to
        // a name with a 2.
        QDir(folder()).removeRecursively();
        QFile::remove(runsFile());
        revealed.clear();
        LogCapture capture(services(fakeTool(c.own, c.kernel)));
        capture.saveSnapshot(15);
        // Checked before any event is handled: the call only starts the collection and returns.
        EXPECT_TRUE(capture.busy());
        EXPECT_EQ(capture.lastMessage(), QStringLiteral("Collecting last 15 minutes\u2026"));
        ASSERT_TRUE(waitUntil([&] { return !capture.busy(); }));
        const QString file = inFolder(kSnapshot);
        EXPECT_EQ(capture.lastMessage(), QStringLiteral("Saved ") + kSnapshot + c.report);
        EXPECT_EQ(revealed, QStringList{file});
        const QByteArray text = contents(file);
        const qsizetype identityEnd = text.indexOf('\n') + 1;
        EXPECT_TRUE(text.startsWith("[LOG-ID] ORVELO build 42 | "));
        // The program's part always comes before the kernel's, and a note fills the place of an
        // empty answer.
        EXPECT_EQ(text.mid(identityEnd), (c.own > 0 ? QByteArray(c.own, 'o') : kNoOwnLines) +
                                             (c.kernel > 0 ? QByteArray(c.kernel, 'k') : kNoDriverLines));
        EXPECT_EQ(modeOf(file), mode_t(0600));
        EXPECT_EQ(modeOf(folder()), mode_t(0700));
    }
}

// Started from a terminal, the program's lines reach no journal: the snapshot takes those it
// kept itself.
TEST_F(LogCaptureSnapshot, WhereTheJournalHoldsNoneOfItsLinesTheProgramsOwnRecordIsSaved) {
    // Standard error is pointed at a file that plays the terminal; this copy of the old descriptor
    // is what brings it back. It is closed on exec, so the journal tool does not inherit it.
    const int savedError = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0);
    const QString terminal = dir.path() + QStringLiteral("/terminal.txt");
    const int file = ::open(QFile::encodeName(terminal).constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    ASSERT_GE(file, 0);
    ::dup2(file, STDERR_FILENO);
    ::close(file);
    // Started once descriptor 2 leads to the terminal file, because keeping the output must not
    // stop it from arriving there, as the last check confirms.
    ASSERT_TRUE(own_output::startKeeping());
    log::line("SNAPSHOT-TEST", "a line of the program's own");
    const QByteArray ownLine = "[SNAPSHOT-TEST] a line of the program's own\n";
    // Both waits store their outcome and are asserted only after standard error is back. An ASSERT
    // here would leave the process writing into a temporary file.
    const bool kept = waitUntil([&] {
        const auto lines = own_output::keptSince(15);
        return lines && lines->contains(ownLine);
    });

    // Zero bytes for the program's run is what makes the snapshot turn to the kept lines; the 10
    // kernel bytes must still follow them.
    LogCapture capture(services(fakeTool(0, 10)));
    capture.saveSnapshot(15);
    const bool collected = waitUntil([&] { return !capture.busy(); });
    own_output::stopKeeping();
    ::dup2(savedError, STDERR_FILENO);
    ::close(savedError);
    ASSERT_TRUE(kept);
    ASSERT_TRUE(collected);

    EXPECT_EQ(capture.lastMessage(),
              QStringLiteral("Saved %1 (1 KB); ORVELO's lines are from its own record, the journal holding none")
                  .arg(kSnapshot));
    const QByteArray text = contents(inFolder(kSnapshot));
    // The note that the journal had nothing stays in the file, directly ahead of the program's own
    // lines.
    const QByteArray heading =
        kNoOwnLines + "[LOG-CAPTURE] ORVELO's own output from the last 15 minutes, as it kept it:\n";
    const qsizetype keptAt = text.indexOf(heading);
    ASSERT_GE(keptAt, 0) << text.toStdString();
    const QByteArray keptPart = text.mid(keptAt + heading.size());
    EXPECT_TRUE(keptPart.contains(ownLine));
    EXPECT_TRUE(keptPart.endsWith(QByteArray(10, 'k')));
    EXPECT_TRUE(contents(terminal).contains(ownLine));
}

TEST_F(LogCaptureSnapshot, TheJournalsAnswerReachesTheFileAsItComes) {
    // Prints a first part, then waits (a minute at most) until the test has seen it in the file.
    LogCapture capture(
        services(scriptTool("case \"$*\" in *_TRANSPORT=kernel*) exit 0 ;; esac\n"
                            "printf 'first part\\n'\n"
                            "i=0\n"
                            "while [ ! -e go ] && [ $i -lt 1200 ]; do sleep 0.05; i=$((i+1)); done\n"
                            "printf 'second part\\n'\n")));
    capture.saveSnapshot(15);
    const QString file = inFolder(kSnapshot);
    // The tool is still waiting at this point, so the text can be in the file only if it is
    // written as it arrives and not held until the tool ends.
    EXPECT_TRUE(waitUntil([&] { return contents(file).endsWith("first part\n"); }));
    EXPECT_TRUE(capture.busy());
    writeFile(dir.path() + QStringLiteral("/go"), {});
    ASSERT_TRUE(waitUntil([&] { return !capture.busy(); }));
    EXPECT_TRUE(contents(file).endsWith("first part\nsecond part\n" + kNoDriverLines));
    EXPECT_EQ(capture.lastMessage(), QStringLiteral("Saved %1 (1 KB)").arg(kSnapshot));
}

TEST_F(LogCaptureSnapshot, AJournalThatPrintsOnIsCutAtItsBoundAndTheDriversLinesStillFollow) {
    const QString pidFile = dir.path() + QStringLiteral("/tool.pid");
    // exec replaces the shell with yes under the same process number, so tool.pid names the very
    // process that keeps printing.
    LogCapture capture(
        services(scriptTool("case \"$*\" in *_TRANSPORT=kernel*) printf 'driver line\\n'; exit 0 ;; esac\n"
                            "echo $$ > tool.pid\n"
                            "exec yes 'ORVELO line'\n")));
    capture.saveSnapshot(15);
    ASSERT_TRUE(waitUntil([&] { return !capture.busy(); }));
    // 32 MiB is 33,554,432 bytes, reported as 32768 KB; the 12 bytes of the driver line do not
    // change that figure.
    constexpr qsizetype kBound = 32 * 1024 * 1024;
    EXPECT_EQ(capture.lastMessage(),
              QStringLiteral("Saved %1 (%2 KB); cut at 32 MiB").arg(kSnapshot).arg(kBound / 1024));
    const QByteArray text = contents(inFolder(kSnapshot));
    const qsizetype identityEnd = text.indexOf('\n') + 1;
    const QByteArray line = "ORVELO line\n";
    // The bound is not a multiple of the 12-byte line: 2,796,202 whole lines fit and 8 bytes
    // remain. The cut therefore falls inside a line, and the note follows it without a line break.
    EXPECT_TRUE(text.mid(identityEnd, kBound) == line.repeated(kBound / line.size() + 1).left(kBound));
    EXPECT_EQ(text.mid(identityEnd + kBound),
              "[LOG-CAPTURE] Cut here: ORVELO's lines in the journal went on past 32 MiB\ndriver line\n");
    // The tool that went on printing was ended, not left behind.
    const pid_t tool = contents(pidFile).trimmed().toInt();
    ASSERT_GT(tool, 0);
    // Signal 0 sends nothing and only asks whether the process exists. An ended process still
    // counts until its parent has collected it, so the check is repeated while events are handled.
    EXPECT_TRUE(waitUntil([&] { return ::kill(tool, 0) != 0 && errno == ESRCH; }));
}

TEST_F(LogCaptureSnapshot, ADiskThatFillsWhileTheJournalIsWrittenFailsTheSnapshotAndLeavesNoPartOfIt) {
    test::FaultyDisk disk(test::DiskFault::fillsPartWay);
    if (!disk.error().isEmpty()) GTEST_SKIP() << "no disk can be mounted here: " << disk.error().toStdString();
    ASSERT_TRUE(disk.breakDown());
    // The program's answer is 1 MiB, to be written to a disk that runs out of room on the way.
    LogCaptureServices made = services(fakeTool(1024 * 1024, 10));
    made.logsFolder = disk.filePath(QStringLiteral("ORVELO Logs"));
    LogCapture capture(made);
    capture.saveSnapshot(15);
    ASSERT_TRUE(waitUntil([&] { return !capture.busy(); }));
    EXPECT_EQ(capture.lastMessage(),
              QStringLiteral("Snapshot failed: No space left on device (%1/%2)").arg(made.logsFolder, kSnapshot));
    // The part already written must be removed, or it would go on filling the disk and look like a
    // finished snapshot.
    EXPECT_TRUE(QDir(made.logsFolder).isEmpty());
    EXPECT_TRUE(revealed.isEmpty());
}

TEST_F(LogCaptureSnapshot, AsksTheJournalOnlyForThisProgramOfThisUserAndTheOutputDriversKernelLines) {
    LogCapture capture(services(fakeTool(10, 10)));
    capture.saveSnapshot(15);
    ASSERT_TRUE(waitUntil([&] { return !capture.busy(); }));
    const QString user = QStringLiteral("_UID=%1").arg(::getuid());
    // The kernel cuts this name to 15 characters, while the identifier used after the "+" is the
    // program's full short name, so the two can differ.
    const QString command = QString::fromUtf8(contents(QStringLiteral("/proc/self/comm"))).trimmed();
    // A line of just "--" ends each run in the notes. Options such as --quiet are not split,
    // because other letters follow their dashes.
    const QStringList runs = QString::fromUtf8(contents(runsFile())).split(QStringLiteral("--\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(runs.size(), 2);
    // journalctl requires all the matches in a group and reads "+" as "or" between groups. The
    // user is therefore repeated; otherwise the second group would accept the same identifier from
    // other users.
    EXPECT_EQ(runs[0].split(u'\n', Qt::SkipEmptyParts),
              (QStringList{QStringLiteral("--no-pager"), QStringLiteral("--quiet"), QStringLiteral("--since=-15min"),
                           QStringLiteral("_COMM=") + command, user, QStringLiteral("+"),
                           QStringLiteral("SYSLOG_IDENTIFIER=") + QString::fromLocal8Bit(program_invocation_short_name),
                           user}));
    EXPECT_EQ(runs[1].split(u'\n', Qt::SkipEmptyParts),
              (QStringList{QStringLiteral("--no-pager"), QStringLiteral("--quiet"), QStringLiteral("--since=-15min"),
                           QStringLiteral("_TRANSPORT=kernel"), QStringLiteral("--case-sensitive=false"),
                           QStringLiteral("--grep=ntv2|blackmagic|decklink")}));
}

TEST_F(LogCaptureSnapshot, ARequestWhileOneIsCollectedIsIgnored) {
    LogCapture capture(services(fakeTool(100, 0)));
    capture.saveSnapshot(15);
    // Asks for 5 minutes, so had it been accepted the message would show a different number.
    capture.saveSnapshot(5);
    EXPECT_EQ(capture.lastMessage(), QStringLiteral("Collecting last 15 minutes\u2026"));
    ASSERT_TRUE(waitUntil([&] { return !capture.busy(); }));
    EXPECT_EQ(logFiles(), QStringList{kSnapshot});
    // Two runs are what a single snapshot needs, one for the program and one for the kernel.
    EXPECT_EQ(QString::fromUtf8(contents(runsFile())).count(QStringLiteral("--\n")), 2);
}

TEST_F(LogCaptureSnapshot, AToolThatFailsStillHasItsTextSavedAndReportedAsSaved) {
    const QByteArray complaint = "Failed to parse timestamp: -15min";
    LogCapture capture(services(fakeTool(0, 0, 1, complaint)));
    capture.saveSnapshot(15);
    ASSERT_TRUE(waitUntil([&] { return !capture.busy(); }));
    EXPECT_EQ(capture.lastMessage(), QStringLiteral("Saved %1 (1 KB)").arg(kSnapshot));
    const QByteArray text = contents(inFolder(kSnapshot));
    // The script complains in both runs, so the text appears twice. Standard error counts as an
    // answer, which is why no note about missing lines is added, and 66 bytes are still reported
    // as 1 KB.
    EXPECT_EQ(text.mid(text.indexOf('\n') + 1), complaint + complaint);
}

TEST_F(LogCaptureSnapshot, AToolThatCannotStartOrAFolderThatCannotBeMadeIsReportedAsFailed) {
    struct Case {
        const char* name;
        // Changes one thing in services that would otherwise work, so the failure can only come
        // from that change.
        std::function<void(LogCaptureServices&)> arrange;
        QString message;
    };
    const std::vector<Case> cases = {
        {"no tool",
         [this](LogCaptureServices& made) { made.journalTool = dir.path() + QStringLiteral("/no-journalctl"); },
         QStringLiteral("Snapshot failed: No such file or directory (%1/no-journalctl)").arg(dir.path())},
        {"a file where the folder should be",
         [this](LogCaptureServices& made) {
             writeFile(dir.path() + QStringLiteral("/plain"), "x");
             made.logsFolder = dir.path() + QStringLiteral("/plain/ORVELO Logs");
         },
         QStringLiteral("Snapshot failed: Not a directory")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogCaptureServices made = services(fakeTool(10, 10));
        c.arrange(made);
        LogCapture capture(made);
        capture.saveSnapshot(15);
        ASSERT_TRUE(waitUntil([&] { return !capture.busy(); }));
        EXPECT_EQ(capture.lastMessage(), c.message);
        // The log must not be left behind when the tool cannot start, not even with just its
        // identity line.
        EXPECT_TRUE(logFiles().isEmpty());
        EXPECT_TRUE(revealed.isEmpty());
    }
}

TEST_F(LogCaptureSnapshot, SameSecondSnapshotsAreKeptApart) {
    LogCapture capture(services(fakeTool(10, 0)));
    for (int round = 0; round < 2; ++round) {
        capture.saveSnapshot(15);
        // The first snapshot has to finish before the next round, since a request made during a
        // collection is ignored.
        ASSERT_TRUE(waitUntil([&] { return !capture.busy(); }));
    }
    const QString second = QStringLiteral("ORVELO_snapshot_20250302_140309 2.log");
    EXPECT_EQ(logFiles(), sorted({kSnapshot, second}));
    EXPECT_EQ(capture.lastMessage(), QStringLiteral("Saved %1 (1 KB)").arg(second));
}

TEST_F(LogCaptureRecording, ASnapshotDuringARecordingTakesTheMessageAndTheRecordingGoesOn) {
    capture = std::make_unique<LogCapture>(services(fakeTool(10, 0)));
    capture->startRecording();
    capture->saveSnapshot(15);
    ASSERT_TRUE(waitUntil([&] { return !capture->busy(); }));
    EXPECT_TRUE(capture->isRecording());
    EXPECT_EQ(capture->lastMessage(), QStringLiteral("Saved %1 (1 KB)").arg(kSnapshot));
    // Written after the snapshot is done, to show that standard error still leads to the
    // recording.
    std::fputs("MARK-AFTER-SNAPSHOT\n", stderr);
    capture->stopRecording();
    EXPECT_TRUE(contents(inFolder(kRecording)).contains("MARK-AFTER-SNAPSHOT\n"));
    // Files are shown in the order in which they were completed: the snapshot first, although the
    // recording began earlier.
    EXPECT_EQ(revealed, (QStringList{inFolder(kSnapshot), inFolder(kRecording)}));
}

TEST_F(LogCaptureTest, ShowingTheFolderMakesItOnlyTheUsersAndOpensIt) {
    LogCapture capture(services());
    capture.revealFolder();
    EXPECT_EQ(modeOf(folder()), mode_t(0700));
    EXPECT_EQ(openedFolders, QStringList{folder()});
    // Showing the folder is not a save, so it leaves no message.
    EXPECT_TRUE(capture.lastMessage().isEmpty());
}

TEST_F(LogCaptureTest, AFolderThatWasAlreadyThereBecomesOnlyTheUsersWhateverMadeIt) {
    // The modes err in both directions: 0755, 0777 and 0750 let others in, while 0500 denies even
    // the owner the right to create a file. In that last case an ordinary user's snapshot succeeds
    // only if the mode is corrected before the file is made.
    for (const mode_t before : {mode_t(0755), mode_t(0777), mode_t(0750), mode_t(0500)}) {
        SCOPED_TRACE(testing::Message() << std::oct << before);
        QDir(folder()).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(folder()));
        // mkpath() is subject to the umask, so the mode is set explicitly.
        ASSERT_EQ(::chmod(QFile::encodeName(folder()).constData(), before), 0);
        LogCapture capture(services(fakeTool(10, 0)));
        capture.saveSnapshot(15);
        ASSERT_TRUE(waitUntil([&] { return !capture.busy(); }));
        EXPECT_EQ(capture.lastMessage(), QStringLiteral("Saved %1 (1 KB)").arg(kSnapshot));
        EXPECT_EQ(modeOf(folder()), mode_t(0700));
    }
}

TEST_F(LogCaptureRecording, ALinkInTheFoldersPlaceIsRefusedAndNothingIsWrittenWhereItPoints) {
    const QString elsewhere = dir.path() + QStringLiteral("/elsewhere");
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    ASSERT_EQ(::chmod(QFile::encodeName(elsewhere).constData(), 0755), 0);
    // Only the parent is made, since the folder's own place is needed for the link.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(folder()).absolutePath()));
    const QString refusal = folder() + QStringLiteral(" is a symbolic link: remove it so that the folder can be made");
    // One link leads to an existing folder and the other to nothing. A check that followed links
    // would take the second for a folder that has yet to be made.
    for (const QString& target : {elsewhere, dir.path() + QStringLiteral("/nothing-there")}) {
        SCOPED_TRACE(target.toStdString());
        // Removes the link of the previous round and not what it points to. In the first round
        // there is nothing to remove, so the result is not checked.
        QFile::remove(folder());
        ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(folder()).constData()), 0);
        const auto errBefore = fileOf(STDERR_FILENO);
        capture = std::make_unique<LogCapture>(services(fakeTool(10, 0)));
        capture->startRecording();
        EXPECT_FALSE(capture->isRecording());
        EXPECT_EQ(capture->lastMessage(), QStringLiteral("Couldn't create logs folder: ") + refusal);
        // A refused start must leave standard error where it was.
        EXPECT_EQ(fileOf(STDERR_FILENO), errBefore);

        capture->saveSnapshot(15);
        ASSERT_TRUE(waitUntil([&] { return !capture->busy(); }));
        EXPECT_EQ(capture->lastMessage(), QStringLiteral("Snapshot failed: ") + refusal);

        // Showing the folder has to respect the link too: the checks below would notice a replaced
        // link, a target tightened to 0700 or a newly made target.
        capture->revealFolder();
        EXPECT_TRUE(QFileInfo(folder()).isSymLink());
        EXPECT_TRUE(QDir(elsewhere).isEmpty());
        EXPECT_EQ(modeOf(elsewhere), mode_t(0755));
        EXPECT_FALSE(QFileInfo::exists(dir.path() + QStringLiteral("/nothing-there")));
        EXPECT_TRUE(revealed.isEmpty());
    }
}

TEST_F(LogCaptureTest, TheDefaultFolderIsInTheUsersDocuments) {
    // Only the ending is compared, because the path before it depends on the user running the
    // test.
    EXPECT_TRUE(LogCapture::defaultLogsFolder().endsWith(QStringLiteral("/ORVELO Logs")));
}

}  // namespace
}  // namespace orvelo
