// The write probe on real folders: it writes and removes a file of its own name, and a
// folder that refuses a real write (read-only, failing or stale) is reported as such.

#include "sync/media/WriteProbe.h"

#include "FaultyDisk.h"
#include "ShareCopyFiles.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/inotify.h>
#include <unistd.h>

#include <climits>

namespace orvelo::media {
namespace {

// The names created and deleted in a folder, as the kernel reports them.
class FolderWatch {
public:
    explicit FolderWatch(const QString& folder) : descriptor_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        ::inotify_add_watch(descriptor_, QFile::encodeName(folder).constData(), IN_CREATE | IN_DELETE);
    }
    ~FolderWatch() { ::close(descriptor_); }

    // "+name" for a creation, "-name" for a deletion, in order.
    QStringList events() const {
        QStringList seen;
        alignas(inotify_event) char buffer[16 * (sizeof(inotify_event) + NAME_MAX + 1)];
        for (ssize_t got; (got = ::read(descriptor_, buffer, sizeof buffer)) > 0;) {
            for (ssize_t at = 0; at < got;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                if (event->len > 0)
                    seen << QString((event->mask & IN_CREATE) ? '+' : '-') + QFile::decodeName(event->name);
                at += ssize_t(sizeof(inotify_event) + event->len);
            }
        }
        return seen;
    }

private:
    int descriptor_;
};

TEST(WriteProbe, AWritableFolderIsProbedWithAFileOfItsOwnNameThatIsThenRemoved) {
    QTemporaryDir root;
    ASSERT_TRUE(QDir(root.path()).mkpath("Show"));
    const QString show = root.filePath("Show");
    FolderWatch watch(show);

    EXPECT_TRUE(isWritableFolder(show));

    const QStringList events = watch.events();
    ASSERT_EQ(events.size(), 2) << events.join(' ').toStdString();
    EXPECT_TRUE(QRegularExpression("^\\+\\.orvelo-write-probe-[0-9A-F]{8}$").match(events[0]).hasMatch())
        << events[0].toStdString();
    EXPECT_EQ(events[1], "-" + events[0].mid(1));
    EXPECT_TRUE(test::entriesBelow(show).isEmpty());
}

TEST(WriteProbe, WhatIsNotAFolderIsNotWritable) {
    QTemporaryDir root;
    ASSERT_TRUE(QDir(root.path()).mkpath("Show"));
    ASSERT_TRUE(QFile::link(root.filePath("Show"), root.filePath("Show link")));
    ASSERT_TRUE(test::writeFile(root.filePath("a file"), "not a folder"));
    const struct {
        const char* folder;
        bool writable;
    } cases[] = {
        {"Show", true},
        // A share is often reached through a link to its mount point.
        {"Show link", true},
        {"Missing", false},
        {"a file", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder);
        EXPECT_EQ(isWritableFolder(root.filePath(c.folder)), c.writable);
    }
    EXPECT_TRUE(test::entriesBelow(root.filePath("Show")).isEmpty());
}

TEST(WriteProbe, AShareThatRefusesARealWriteIsNotWritableWhateverItsPermissions) {
    const struct {
        const char* name;
        test::DiskFault fault;
        bool writable;
    } cases[] = {
        {"a working share", test::DiskFault::none, true},
        {"a read-only share", test::DiskFault::readOnly, false},
        {"a full share", test::DiskFault::full, false},
        {"writes fail", test::DiskFault::failingWrites, false},
        {"the close fails", test::DiskFault::failingClose, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::FaultyDisk disk(c.fault);
        if (!disk.error().isEmpty()) GTEST_SKIP() << "no disk can be mounted here: " << disk.error().toStdString();
        ASSERT_TRUE(disk.breakDown());
        EXPECT_EQ(isWritableFolder(disk.filePath("")), c.writable);
        EXPECT_TRUE(disk.entries().isEmpty()) << disk.entries().join(' ').toStdString();
    }
}

}  // namespace
}  // namespace orvelo::media
