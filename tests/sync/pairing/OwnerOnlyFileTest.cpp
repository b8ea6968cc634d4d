// The file that holds the link secret: owner-only at every step (watched with inotify while
// it is saved over and over), replaced whole, and never written or read through a link.
#include "sync/pairing/OwnerOnlyFile.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <atomic>
#include <set>
#include <string_view>
#include <thread>

#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orvelo {
namespace {

namespace file = owner_only_file;

// Uses lstat, so a link reports its own type and not that of the file it points to. The result
// holds the type bits as well as the permissions: callers mask with 07777 for the permissions or
// pass it to S_ISREG. A path that cannot be examined gives 0, which passes neither kind of check.
mode_t modeOf(const QString& path) {
    struct stat status {};
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_mode : 0;
}

// Opening follows links. The marker text keeps a file that cannot be opened apart from one that is
// merely empty.
QByteArray contentOrUnreadable(const QString& path) {
    QFile opened(path);
    return opened.open(QIODevice::ReadOnly) ? opened.readAll() : QByteArray("<unreadable>");
}

void writePlainFile(const QString& path, const QByteArray& bytes, mode_t mode) {
    QFile created(path);
    ASSERT_TRUE(created.open(QIODevice::WriteOnly));
    created.write(bytes);
    created.close();
    // The mode is set after creation because the process's mask would cut bits from a mode given
    // while creating. A failed assertion leaves only this helper; the calling test goes on.
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0);
}

// The widest creation mask, so that any file made with more than owner bits would show them.
class OpenUmask {
public:
    // The mask belongs to the whole process, so it is put back in the destructor, which also runs
    // when a failed assertion returns from the test early.
    OpenUmask() : previous_(::umask(0)) {}
    ~OpenUmask() { ::umask(previous_); }

private:
    mode_t previous_;
};

TEST(OwnerOnlyFile, FolderAndFileAreOwnerOnlyAlsoWhenTheyWereWider) {
    const OpenUmask umask;
    QTemporaryDir root;
    // Neither level exists yet, so prepareFolder has to make the parent as well.
    const QString folder = root.filePath("data/ORVELO");
    ASSERT_TRUE(file::prepareFolder(folder));
    // The mask 07777 drops the file type and keeps the set-id and sticky bits, so those must be
    // clear too.
    EXPECT_EQ(modeOf(folder) & 07777, 0700u);
    ASSERT_TRUE(file::replace(folder, "secret.json", "first"));
    EXPECT_EQ(modeOf(folder + "/secret.json") & 07777, 0600u);

    // An older folder and file with group and other bits.
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0755), 0);
    writePlainFile(folder + "/secret.json", "old", 0644);
    ASSERT_TRUE(file::prepareFolder(folder));
    ASSERT_TRUE(file::replace(folder, "secret.json", "second"));
    EXPECT_EQ(modeOf(folder) & 07777, 0700u);
    EXPECT_EQ(modeOf(folder + "/secret.json") & 07777, 0600u);
    EXPECT_EQ(file::read(folder + "/secret.json", 100), QByteArray("second"));
    // Hidden entries are listed as well, so a temporary left behind by either save would show up
    // here.
    EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{"secret.json"});
}

TEST(OwnerOnlyFile, APathThatIsNoFolderIsRefused) {
    QTemporaryDir root;
    writePlainFile(root.filePath("ORVELO"), "a file", 0600);
    QString error;
    EXPECT_FALSE(file::prepareFolder(root.filePath("ORVELO"), &error));
    EXPECT_EQ(error, "Not a directory (" + root.filePath("ORVELO") + ")");
    // The error now ends with the path of the file to be written, where prepareFolder named the
    // folder.
    EXPECT_FALSE(file::replace(root.filePath("ORVELO"), "secret.json", "x", &error));
    EXPECT_TRUE(error.endsWith("(" + root.filePath("ORVELO/secret.json") + ")")) << error.toStdString();
}

// Every file that appears in the folder while it is saved over and over, the temporaries
// included, is looked at as it appears: none ever has a group or other bit, or is a link.
TEST(OwnerOnlyFile, NoFileInTheFolderIsEverReadableByOthers) {
    const OpenUmask umask;
    QTemporaryDir root;
    const QString folder = root.filePath("ORVELO");
    ASSERT_TRUE(file::prepareFolder(folder));
    // Without IN_NONBLOCK the loop below would hang in read once the last save had been reported,
    // and never see that saving has ended.
    const int watch = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    ASSERT_GE(watch, 0);
    // The watch must be in place before the saving thread starts, or the first files would go
    // unseen. IN_CREATE reports the temporaries, IN_MOVED_TO their rename to the final name.
    ASSERT_GE(::inotify_add_watch(watch, QFile::encodeName(folder).constData(), IN_CREATE | IN_MOVED_TO | IN_MODIFY),
              0);

    const int folderDescriptor = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(folderDescriptor, 0);

    std::atomic<bool> enough = false;
    std::atomic<bool> saving = true;
    // A plain int is enough: the saving thread alone changes it, and this thread reads it only
    // after the join.
    int saves = 0;
    std::thread saver([&] {
        const QByteArray secret(64, 'a');
        while (!enough && saves < 5000 && file::replace(folder, "sync-pairing.json", secret)) ++saves;
        saving = false;
    });
    int temporariesSeen = 0;
    int filesSeen = 0;
    std::vector<std::string> exposed;
    // Events are read in place through a cast pointer, so the buffer needs the alignment of the
    // event type.
    alignas(inotify_event) char buffer[64 * 1024];
    while (saving) {
        const ssize_t length = ::read(watch, buffer, sizeof buffer);
        // An empty queue gives -1, for which the loop below does not run at all.
        if (length <= 0) std::this_thread::yield();
        for (ssize_t offset = 0; offset < length;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + offset);
            // The name follows the header and len counts its padding too. Moving on before the
            // checks keeps each continue from looking at the same event again.
            offset += ssize_t(sizeof(inotify_event) + event->len);
            if (event->len == 0) continue;
            struct stat status {};
            // Not following links matters here: a link would otherwise pass as the regular file it
            // points to.
            if (::fstatat(folderDescriptor, event->name, &status, AT_SYMLINK_NOFOLLOW) != 0)
                continue;  // already renamed or replaced
            ++filesSeen;
            const std::string name = event->name;
            if (name.find(".tmp-") != std::string::npos) ++temporariesSeen;
            // A mode of 0644 would be caught because 0644 & 077 leaves 044. The message prints the
            // whole mode in decimal, so a regular file with 0644 reads as 33188.
            if ((status.st_mode & 077) != 0 || !S_ISREG(status.st_mode))
                exposed.push_back(name + " mode " + std::to_string(status.st_mode));
        }
        if (temporariesSeen >= 20) enough = true;
    }
    saver.join();
    ::close(folderDescriptor);
    ::close(watch);
    // The message is built only on failure, when the list holds at least one entry, so front() is
    // valid.
    EXPECT_TRUE(exposed.empty()) << exposed.front();
    // The saving thread stops at the limit, on request or at a failed save; if the first two do
    // not hold, a save failed.
    EXPECT_EQ(saves >= 5000 || enough, true) << "a save failed after " << saves;
    EXPECT_GT(temporariesSeen, 0) << "no temporary was seen in " << saves << " saves";
    // More files than temporaries means that the final name was looked at too.
    EXPECT_GT(filesSeen, temporariesSeen);
}

TEST(OwnerOnlyFile, ALinkAtTheFileNameIsReplacedNotFollowed) {
    QTemporaryDir root;
    const QString folder = root.filePath("ORVELO");
    ASSERT_TRUE(file::prepareFolder(folder));
    const QString victim = root.filePath("victim");
    writePlainFile(victim, "keep me", 0644);
    const QString target = folder + "/sync-pairing.json";
    ASSERT_TRUE(QFile::link(victim, target));

    // The file behind the link is small and readable, so it is the link itself that is refused.
    EXPECT_EQ(file::read(target, 100), std::nullopt);
    ASSERT_TRUE(file::replace(folder, "sync-pairing.json", "secret"));
    EXPECT_EQ(contentOrUnreadable(victim), "keep me");
    // Setting the mode through the link would have narrowed this to 0600.
    EXPECT_EQ(modeOf(victim) & 07777, 0644u);
    EXPECT_TRUE(S_ISREG(modeOf(target)));
    EXPECT_EQ(file::read(target, 100), QByteArray("secret"));

    ASSERT_TRUE(QFile::remove(target));
    ASSERT_TRUE(QFile::link(victim, target));
    EXPECT_TRUE(file::remove(target));
    // This test follows links and the victim still exists, so a link left in place would count as
    // existing.
    EXPECT_FALSE(QFileInfo::exists(target));
    EXPECT_EQ(contentOrUnreadable(victim), "keep me");
}

// A link put in place of the temporary once it exists gets nothing written through it: the
// writer holds its own file open and renames by name, never reopening it.
TEST(OwnerOnlyFile, ALinkPutAtTheTemporaryNameIsNotWrittenThrough) {
    QTemporaryDir root;
    const QString folder = root.filePath("ORVELO");
    ASSERT_TRUE(file::prepareFolder(folder));
    const QString victim = root.filePath("victim");
    writePlainFile(victim, "keep me", 0644);
    const int watch = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    ASSERT_GE(watch, 0);
    ASSERT_GE(::inotify_add_watch(watch, QFile::encodeName(folder).constData(), IN_CREATE), 0);

    std::atomic<bool> done = false;
    std::atomic<int> swapped = 0;
    std::thread attacker([&] {
        // Planting a link raises a create event under the same name. Remembering the names keeps
        // the thread from swapping its own links again.
        std::set<std::string> planted;
        alignas(inotify_event) char buffer[16 * 1024];
        while (!done) {
            const ssize_t length = ::read(watch, buffer, sizeof buffer);
            for (ssize_t offset = 0; offset < length;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + offset);
                offset += ssize_t(sizeof(inotify_event) + event->len);
                if (event->len == 0 || std::string_view(event->name).find(".tmp-") == std::string_view::npos ||
                    !planted.insert(event->name).second)
                    continue;
                const QString path = folder + "/" + QString::fromLocal8Bit(event->name);
                // The name must be free before a link can be made there. If the writer has already
                // renamed its file, unlink fails and the swap is not counted.
                if (::unlink(QFile::encodeName(path).constData()) == 0 && QFile::link(victim, path)) ++swapped;
            }
            if (length <= 0) std::this_thread::yield();
        }
    });
    // Whether a temporary is caught depends on timing, so saving goes on until ten swaps have
    // succeeded or 2000 saves are done.
    for (int save = 0; save < 2000 && swapped < 10; ++save) {
        file::replace(folder, "sync-pairing.json", "secret");
        ASSERT_EQ(contentOrUnreadable(victim), "keep me") << "save " << save;
    }
    // The thread loops until it sees this, so it has to be set before the join.
    done = true;
    attacker.join();
    ::close(watch);
    EXPECT_GT(swapped, 0) << "no temporary was caught";
    EXPECT_EQ(modeOf(victim) & 07777, 0644u);
    // Whatever was renamed into place, reading never follows a link.
    const QString target = folder + "/sync-pairing.json";
    if (QFileInfo(target).isSymLink()) EXPECT_EQ(file::read(target, 100), std::nullopt);
}

TEST(OwnerOnlyFile, ReadTakesOnlyASmallRegularFile) {
    QTemporaryDir root;
    const QString plain = root.filePath("plain");
    writePlainFile(plain, "0123456789", 0600);
    const QString fifo = root.filePath("fifo");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);

    EXPECT_EQ(file::read(plain, 10), QByteArray("0123456789"));
    // The limit is inclusive, and a file above it is refused whole instead of being cut: ten bytes
    // pass with 10 and give nothing with 9.
    EXPECT_EQ(file::read(plain, 9), std::nullopt);
    EXPECT_EQ(file::read(root.filePath("missing"), 10), std::nullopt);
    EXPECT_EQ(file::read(root.path(), 10), std::nullopt);
    EXPECT_EQ(file::read(fifo, 10), std::nullopt);  // and does not wait for a writer
}

TEST(OwnerOnlyFile, RemovingAMissingFileIsNoFailure) {
    QTemporaryDir root;
    QString error;
    EXPECT_TRUE(file::remove(root.filePath("missing"), &error));
    EXPECT_TRUE(error.isEmpty());
}

}  // namespace
}  // namespace orvelo
