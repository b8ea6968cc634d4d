/*
 * Checks UserDefaults against real files on disk: a test writes values, opens the same path again
 * and compares what a new store reads. Loading happens in the constructor, so the tests plant a
 * damaged or odd file and start a log::Recorder first, then build the store and look at the
 * values, the log line, the notice and the copy kept aside. Saving runs apart from the setters, so
 * tests that need the file's state call flush() and use its result, or relaunch the store. Two
 * helpers bring about trouble on purpose: FolderHolder keeps the folder lock on a second thread,
 * and test::FaultyDisk makes the disk fail after a first good save.
 */
#include "core/FolderLock.h"
#include "core/UserDefaults.h"
#include "log/Log.h"

#include "FaultyDisk.h"
#include "SettingsTestStore.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <functional>
#include <limits>
#include <mutex>
#include <thread>

#include <sys/stat.h>
#include <unistd.h>

namespace orvelo {
namespace {

using test::SettingsTestStore;

// Returns bare file names, so callers join them with the folder again. QDir::Files leaves out
// folders and FIFOs, which is why the test with odd entries does its own listing.
QStringList asideFiles(const QString& settingsPath) {
    QFileInfo info(settingsPath);
    return info.dir().entryList({info.fileName() + QStringLiteral(".unreadable-*")}, QDir::Files);
}

// What the operator is shown at start is the line the log has.
void expectNoticeIsTheLine(const UserDefaults& store, const std::string& line) {
    // ASSERT leaves this helper and not the calling test; it is here so that the next line does
    // not dereference an empty optional.
    ASSERT_TRUE(store.loadNotice().has_value()) << line;
    EXPECT_EQ("[SETTINGS] " + store.loadNotice()->toStdString(), line);
}

// WriteOnly cuts an existing file to nothing first, and the bytes are flushed when the QFile goes
// out of scope, so a store built after the call loads exactly these bytes.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

TEST(UserDefaults, EveryValueKindSurvivesARelaunchWithItsType) {
    SettingsTestStore fixture;
    auto& store = fixture.store();
    // 2^53 + 1 = 9007199254740993 is the first whole number a double cannot hold. Had it passed
    // through a double on its way to the file and back, it would come back as 9007199254740992.
    const qint64 beyondDoublePrecision = (qint64(1) << 53) + 1;
    store.setBool("b", true);
    store.setInteger("i", beyondDoublePrecision);
    store.setInteger("neg", -42);
    store.setDouble("d", 0.1);
    store.setDouble("inf", -std::numeric_limits<double>::infinity());
    store.setString("s", QStringLiteral("Grüße \"quoted\""));
    store.setArray("a", QVariantList{qlonglong(0), qlonglong(-1), QStringLiteral("x"), QVariantList{true}});
    // The length is given because the literal starts with a NUL byte, which would otherwise end it
    // at once. The byte 0xff is not valid UTF-8, so the data cannot pass through the file as plain
    // text.
    store.setData("x", QByteArray("\x00\xff{", 3));
    // Written and then removed before the relaunch, so neither a saved entry nor a late write may
    // bring the key back.
    store.setString("gone", "soon");
    store.remove("gone");

    auto& reopened = fixture.relaunch();
    // The type is checked as well as the value, because the typed reads convert: an integer that
    // came back as a double would still give the right number through integerValue().
    EXPECT_EQ(reopened.object("b")->typeId(), QMetaType::Bool);
    EXPECT_EQ(reopened.object("i")->typeId(), QMetaType::LongLong);
    EXPECT_EQ(reopened.integerValue("i"), beyondDoublePrecision);
    EXPECT_EQ(reopened.integerValue("neg"), -42);
    EXPECT_EQ(reopened.object("d")->typeId(), QMetaType::Double);
    EXPECT_EQ(reopened.doubleValue("d"), 0.1);
    EXPECT_TRUE(std::isinf(reopened.doubleValue("inf")) && reopened.doubleValue("inf") < 0);
    EXPECT_EQ(reopened.stringValue("s"), QStringLiteral("Grüße \"quoted\""));
    EXPECT_EQ(reopened.arrayValue("a"),
              (QVariantList{qlonglong(0), qlonglong(-1), QStringLiteral("x"), QVariantList{true}}));
    EXPECT_EQ(reopened.dataValue("x"), QByteArray("\x00\xff{", 3));
    EXPECT_FALSE(reopened.contains("gone"));
    EXPECT_FALSE(reopened.loadNotice().has_value());
}

// There is no relaunch between write and read, so the canonical type must already show in the
// running store and not just after the file has been loaded. An int becomes a LongLong and a
// QStringList a QVariantList.
TEST(UserDefaults, PlainIntsAndStringListsAreStoredAsTheirCanonicalKinds) {
    SettingsTestStore fixture;
    fixture.store().setValue("int", 7);
    fixture.store().setValue("list", QStringList{"a", "b"});
    EXPECT_EQ(fixture.store().object("int")->typeId(), QMetaType::LongLong);
    EXPECT_EQ(fixture.store().arrayValue("list"), (QVariantList{QStringLiteral("a"), QStringLiteral("b")}));
}

// One stored value and what each of the four typed reads makes of it. An invalid QVariant stands
// for a key that is not there, and nullopt means that the value has no reading as a string.
struct TypedReadCase {
    const char* name;
    QVariant stored;
    bool asBool;
    qint64 asInteger;
    double asDouble;
    std::optional<QString> asString;
};

TEST(UserDefaults, TypedReadsConvertOnlyUnambiguousValues) {
    // The reads fall back to false, 0 or nullopt where a conversion would be a guess. 2.75 loses
    // its fraction and reads as 2, while 1e300 lies far beyond the qint64 range of about 9.2e18
    // and reads as 0 instead of a clamped number. " 1" is no number because of its space, and the
    // text "true" is a flag but not a number.
    const TypedReadCase cases[] = {
        {"absent", QVariant(), false, 0, 0.0, std::nullopt},
        {"flag", true, true, 1, 1.0, std::nullopt},
        {"integer", qlonglong(12), true, 12, 12.0, QStringLiteral("12")},
        {"zero", qlonglong(0), false, 0, 0.0, QStringLiteral("0")},
        {"real", 2.75, true, 2, 2.75, QStringLiteral("2.75")},
        {"digits", QStringLiteral("42"), true, 42, 42.0, QStringLiteral("42")},
        {"padded digits", QStringLiteral(" 1"), false, 0, 0.0, QStringLiteral(" 1")},
        {"word", QStringLiteral("fixed"), false, 0, 0.0, QStringLiteral("fixed")},
        {"true text", QStringLiteral("true"), true, 0, 0.0, QStringLiteral("true")},
        {"huge real", 1e300, true, 0, 1e300, QStringLiteral("1.0000000000000001e+300")},
        {"list", QVariantList{qlonglong(1)}, false, 0, 0.0, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SettingsTestStore fixture;
        // For the absent case nothing is written, so the reads meet a missing key and not a stored
        // invalid value.
        if (c.stored.isValid()) fixture.store().setValue("k", c.stored);
        EXPECT_EQ(fixture.store().boolValue("k"), c.asBool);
        EXPECT_EQ(fixture.store().integerValue("k"), c.asInteger);
        // Exact comparison of doubles is right here: the values are stored and handed back without
        // arithmetic.
        EXPECT_EQ(fixture.store().doubleValue("k"), c.asDouble);
        EXPECT_EQ(fixture.store().stringValue("k"), c.asString);
    }
}

TEST(UserDefaults, ReportsEveryWriteAlsoWhenUnchanged) {
    SettingsTestStore fixture;
    QSignalSpy written(&fixture.store(), &UserDefaults::keyWritten);
    fixture.store().setInteger("appSettings.osc.port", 9000);
    fixture.store().setInteger("appSettings.osc.port", 9000);
    fixture.store().remove("appSettings.osc.port");
    // Two equal writes and one removal make three signals. No event loop turns in between, so they
    // must be emitted before the setters return.
    ASSERT_EQ(written.count(), 3);
    // Index 2 is the removal, which names its key in the same signal as a write does.
    EXPECT_EQ(written.at(2).at(0).toString(), QStringLiteral("appSettings.osc.port"));
}

// The value the file holds for the key, as a new launch would read it.
qint64 savedInteger(const QString& path, const QString& key) { return UserDefaults(path).integerValue(key); }

// Holds the settings folder, as a save of the other copy of the program or a disk that does
// not answer does, until let go or until half a minute has passed.
class FolderHolder {
public:
    // Returns once the folder is really locked, so a test can rely on saves being blocked from the
    // next line on. The lambda takes folder by reference, and uses it before it sets held_, while
    // this constructor is still waiting.
    explicit FolderHolder(const QString& folder)
        : thread_([this, folder] {
              // Declared before the guard, so it is released after it, when the thread function
              // ends. The folder therefore stays locked for the whole wait below.
              const FolderLock lock(folder);
              std::unique_lock guard(mutex_);
              held_ = true;
              changed_.notify_all();
              // Returns false if letGo_ is still unset after the 30 seconds. The limit turns a
              // store that blocks its caller into a failed expectation through gaveUp_, where an
              // endless wait would hang the test run.
              if (!changed_.wait_for(guard, std::chrono::seconds(30), [this] { return letGo_; })) gaveUp_ = true;
          }) {
        std::unique_lock guard(mutex_);
        // The predicate also covers a thread that set held_ and notified before this wait began.
        changed_.wait(guard, [this] { return held_; });
    }
    ~FolderHolder() {
        // Must come before the join, which would otherwise last until the 30 seconds are over. A
        // second call after an earlier letGo() changes nothing.
        letGo();
        thread_.join();
    }
    void letGo() {
        std::lock_guard guard(mutex_);
        letGo_ = true;
        changed_.notify_all();
    }
    bool gaveUp() {
        std::lock_guard guard(mutex_);
        return gaveUp_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool held_ = false;
    bool letGo_ = false;
    bool gaveUp_ = false;
    // Declared last because members are initialised in order of declaration: the thread starts at
    // once and uses the mutex, the condition variable and the flags above.
    std::thread thread_;
};

// A save waits on the disk on a thread of its own: the window's loop turns on meanwhile, the
// writes made meanwhile reach the file in the order each thread made them, and the last
// write is on disk when the store goes, without a turn of the loop after it.
TEST(UserDefaults, TheLoopTurnsOnWhileTheFileCannotBeWrittenAndTheWritesFollowInOrder) {
    SettingsTestStore fixture;
    // Built after the fixture and before the first write, so that all the saves of this test meet
    // a locked folder until holder.reset().
    auto holder = std::make_unique<FolderHolder>(QFileInfo(fixture.path()).absolutePath());
    constexpr int kWrites = 200;
    // The second thread writes to the same store under its own key, so the order of writes can be
    // judged for each thread on its own.
    std::thread other([&fixture] {
        for (int value = 1; value <= kWrites; ++value) fixture.store().setInteger("other", value);
    });
    for (int value = 1; value <= kWrites; ++value) {
        fixture.store().setInteger("main", value);
        // If a setter or a turn of the loop waited for the folder lock, this thread would stand
        // still until the holder gave up, and gaveUp() would tell.
        QCoreApplication::processEvents();
    }
    other.join();
    QCoreApplication::processEvents();
    EXPECT_FALSE(holder->gaveUp()) << "the loop waited for the folder to be let go";
    // Destroying the holder joins its thread, so the folder is unlocked when this line is done and
    // the waiting saves can go ahead.
    holder.reset();
    // Polls by loading the file into a fresh store, for up to 30 seconds. Both keys must end at
    // 200; an older write that landed after a newer one would leave a smaller number for good.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return savedInteger(fixture.path(), "main") == kWrites && savedInteger(fixture.path(), "other") == kWrites;
        },
        30'000));
    // Neither flush() nor a turn of the loop follows, so the value 201 reaches the relaunched
    // store only if the old one finishes its save while going away.
    fixture.store().setInteger("main", kWrites + 1);
    EXPECT_EQ(fixture.relaunch().integerValue("main"), kWrites + 1);
}

TEST(UserDefaults, UnreadableFileIsKeptAsideAndTheStoreStartsEmpty) {
    // Three ways to be unreadable as a whole: JSON cut off in the middle, valid JSON whose top
    // level is an array, and bytes that are no text, with their length given because the first is
    // NUL.
    const std::pair<const char*, QByteArray> cases[] = {
        {"not JSON", "{\"appSettings.osc.port\": {\"i\": \"9"},
        {"not an object", "[1, 2, 3]"},
        {"binary", QByteArray("\x00\x01\x02", 3)},
    };
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        QTemporaryDir dir;
        const QString path = dir.filePath("settings.json");
        writeFile(path, bytes);
        // The recorder must exist before the store, since the line is logged while the constructor
        // loads the file.
        log::Recorder recorder;
        UserDefaults store(path);
        EXPECT_FALSE(store.contains("appSettings.osc.port"));
        const auto lines = recorder.linesTagged("[SETTINGS]");
        ASSERT_EQ(lines.size(), 1u);
        expectNoticeIsTheLine(store, lines[0]);
        const QStringList aside = asideFiles(path);
        ASSERT_EQ(aside.size(), 1);
        QFile kept(dir.filePath(aside.first()));
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        EXPECT_EQ(kept.readAll(), bytes);
        // After the bad file has been put aside the path must be usable again, so an ordinary save
        // has to succeed.
        store.setBool("appSettings.osc.enabled", true);
        EXPECT_TRUE(store.flush());
    }
}

// What sits at the settings path when it is not the store's file. Each is kept aside as it
// is (the link itself, not what it names), the start goes on from defaults at once, and the
// next save writes a file of its own there.
struct OddSettingsEntryCase {
    const char* name;
    // Puts the odd entry at path. The folder is passed too, for cases that need a second entry
    // beside it.
    std::function<void(const QString& path, const QString& dir)> plant;
    // The words the log line carries in parentheses, before "starting from defaults".
    const char* reason;
};

TEST(UserDefaults, SomethingOtherThanAModestRegularFileIsKeptAsideWithoutWaitingOrFillingMemory) {
    // Builds a plant function for a link to the given target. The target is captured by value
    // because the returned function runs later, when the argument is gone.
    const auto link = [](const QString& target) {
        return [target](const QString& path, const QString&) {
            ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(path).constData()), 0);
        };
    };
    const OddSettingsEntryCase cases[] = {
        // A reader that waited for a writer would hold the start for good.
        {"a FIFO",
         [](const QString& path, const QString&) { ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0); },
         "not a regular file"},
        {"a link to a FIFO",
         [](const QString& path, const QString& dir) {
             // The FIFO's own name does not match the "settings.json.unreadable-*" pattern, so the
             // listing below counts just the link.
             const QString fifo = dir + QStringLiteral("/fifo");
             ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
             ASSERT_EQ(::symlink(QFile::encodeName(fifo).constData(), QFile::encodeName(path).constData()), 0);
         },
         "not a regular file"},
        // Read to its end, an endless device takes all the memory there is.
        {"a link to /dev/zero", link(QStringLiteral("/dev/zero")), "not a regular file"},
        {"a link to /dev/urandom", link(QStringLiteral("/dev/urandom")), "not a regular file"},
        {"a folder", [](const QString& path, const QString&) { ASSERT_TRUE(QDir().mkdir(path)); },
         "not a regular file"},
        {"a file of 9 MiB",
         [](const QString& path, const QString&) {
             QFile file(path);
             ASSERT_TRUE(file.open(QIODevice::WriteOnly));
             // Sets the length without writing data: 9 MiB is 9437184 bytes, above the limit of
             // 8388608.
             ASSERT_TRUE(file.resize(9 * 1024 * 1024));
         },
         "larger than 8 MiB"},
    };
    for (const OddSettingsEntryCase& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString path = dir.filePath("settings.json");
        c.plant(path, dir.path());
        struct stat planted {};
        // An ASSERT that fails inside a plant function ends just that function, so this call also
        // stops the test if nothing was planted. lstat looks at a link itself, where stat would
        // follow it.
        ASSERT_EQ(::lstat(QFile::encodeName(path).constData(), &planted), 0);

        log::Recorder recorder;
        UserDefaults store(path);
        EXPECT_FALSE(store.contains("appSettings.osc.port"));
        const auto lines = recorder.linesTagged("[SETTINGS]");
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].find(std::string("(") + c.reason + "): starting from defaults"), std::string::npos)
            << lines[0];
        expectNoticeIsTheLine(store, lines[0]);
        // QDir::System is needed to list FIFOs and links to devices, and AllEntries takes in the
        // folder case.
        const QStringList aside =
            QDir(dir.path()).entryList({QStringLiteral("settings.json.unreadable-*")}, QDir::AllEntries | QDir::System);
        ASSERT_EQ(aside.size(), 1);
        struct stat kept {};
        ASSERT_EQ(::lstat(QFile::encodeName(dir.filePath(aside.first())).constData(), &kept), 0);
        // The same device and inode number show that the entry was renamed and not copied or made
        // anew.
        EXPECT_EQ(std::make_pair(kept.st_dev, kept.st_ino), std::make_pair(planted.st_dev, planted.st_ino));

        store.setInteger("appSettings.osc.port", 9000);
        EXPECT_TRUE(store.flush());
        EXPECT_EQ(UserDefaults(path).integerValue("appSettings.osc.port"), 9000);
    }
}

TEST(UserDefaults, ALinkToARegularSettingsFileIsReadAndSavedThrough) {
    QTemporaryDir dir;
    const QString real = dir.filePath("kept-elsewhere.json");
    // An entry is an object with one type tag, here "i" for an integer, whose digits are kept as a
    // string.
    writeFile(real, R"({"appSettings.osc.port": {"i": "7000"}})");
    const QString path = dir.filePath("settings.json");
    ASSERT_EQ(::symlink(QFile::encodeName(real).constData(), QFile::encodeName(path).constData()), 0);
    UserDefaults store(path);
    EXPECT_EQ(store.integerValue("appSettings.osc.port"), 7000);
    store.setInteger("appSettings.osc.port", 7001);
    EXPECT_TRUE(store.flush());
    // Reads the target by its own path, which shows that the save went there.
    EXPECT_EQ(UserDefaults(real).integerValue("appSettings.osc.port"), 7001);
    // A save that renamed a new file onto the link's path would have replaced the link and left
    // the target with 7000.
    EXPECT_TRUE(QFileInfo(path).isSymLink());
}

TEST(UserDefaults, UnreadableEntriesAreDroppedOneByOneAndTheFileIsCopiedAside) {
    QTemporaryDir dir;
    const QString path = dir.filePath("settings.json");
    // One readable entry and three faults: digits with a leading space, an unknown tag "q", and
    // two tags in one entry. The log must hold one line for all three.
    writeFile(path, R"({"good": {"i": "5"}, "bad": {"i": " 5"}, "odd": {"q": 1}, "two": {"b": true, "s": "x"}})");
    log::Recorder recorder;
    UserDefaults store(path);
    EXPECT_EQ(store.integerValue("good"), 5);
    EXPECT_FALSE(store.contains("bad"));
    EXPECT_FALSE(store.contains("odd"));
    EXPECT_FALSE(store.contains("two"));
    const auto lines = recorder.linesTagged("[SETTINGS]");
    ASSERT_EQ(lines.size(), 1u);
    expectNoticeIsTheLine(store, lines[0]);
    EXPECT_EQ(asideFiles(path).size(), 1);
    // The good entries stay in use from this file, so it is copied aside and not moved away.
    EXPECT_TRUE(QFile::exists(path));
}

// Loads within one second must not meet on one aside name: a copy or rename onto an
// existing name fails, and the unreadable entries would then be lost at the next save.
TEST(UserDefaults, EachUnreadableLoadKeepsItsOwnCopyAside) {
    const std::pair<const char*, QByteArray> cases[] = {
        {"partly unreadable", R"({"good": {"i": "5"}, "bad": {"i": " 5"}})"},
        {"wholly unreadable", "{\"good\": "},
    };
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        QTemporaryDir dir;
        const QString path = dir.filePath("settings.json");
        for (int load = 1; load <= 3; ++load) {
            // Written anew on each round, because the save at the end of the round before left a
            // readable file here.
            writeFile(path, bytes);
            log::Recorder recorder;
            UserDefaults store(path);
            EXPECT_EQ(asideFiles(path).size(), load);
            const auto lines = recorder.linesTagged("[SETTINGS]");
            ASSERT_EQ(lines.size(), 1u);
            // The copy the log names holds the file as it was.
            const QStringList aside = asideFiles(path);
            // From the second round on there are several copies, so the one of this load is found
            // by the path in its log line.
            const auto named = std::find_if(aside.begin(), aside.end(), [&](const QString& file) {
                return lines[0].find(dir.filePath(file).toStdString()) != std::string::npos;
            });
            ASSERT_NE(named, aside.end()) << lines[0];
            QFile kept(dir.filePath(*named));
            ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
            EXPECT_EQ(kept.readAll(), bytes);
            store.setBool("saved", true);
            EXPECT_TRUE(store.flush());
        }
    }
}

TEST(UserDefaults, FailedSaveIsLoggedOnceAndKeepsTheValuesInMemory) {
    QTemporaryDir dir;
    // A regular file stands where the settings path needs a folder, so no save can succeed,
    // whoever runs the test.
    writeFile(dir.filePath("blocker"), "a file where a folder should be");
    log::Recorder recorder;
    UserDefaults store(dir.filePath("blocker/settings.json"));
    store.setInteger("k", 1);
    EXPECT_FALSE(store.flush());
    store.setInteger("k", 2);
    EXPECT_FALSE(store.flush());
    EXPECT_EQ(store.integerValue("k"), 2);
    // Two failed flushes give one line, so a disk that stays broken does not fill the log.
    EXPECT_EQ(recorder.linesTagged("[SETTINGS]").size(), 1u);
}

struct DiskFailureCase {
    const char* name;
    qint64 valueSize;  // the file stays below or goes above the 16 KiB Qt buffers before writing
    test::DiskFault fault;
    const char* reason;
};

TEST(UserDefaults, SaveOnAFailingDiskFailsKeepsTheFileAndSavesOnceTheDiskHasRoom) {
    // Where an error surfaces depends on the size: small settings sit in Qt's buffer until it is
    // flushed, while large ones reach the disk during the write. Sync and close can fail after
    // writes that looked fine. Each of these must count as a failed save.
    const DiskFailureCase cases[] = {
        {"small settings, full disk", 16, test::DiskFault::full, "No space left on device"},
        {"large settings, full disk", 32 * 1024, test::DiskFault::full, "No space left on device"},
        {"small settings, read-only folder", 16, test::DiskFault::readOnly, "Read-only file system"},
        {"large settings, read-only folder", 32 * 1024, test::DiskFault::readOnly, "Read-only file system"},
        {"small settings, writes fail", 16, test::DiskFault::failingWrites, "Input/output error"},
        {"small settings, sync fails", 16, test::DiskFault::failingSync, "Input/output error"},
        {"large settings, close fails", 32 * 1024, test::DiskFault::failingClose, "Input/output error"},
    };
    for (const DiskFailureCase& c : cases) {
        SCOPED_TRACE(c.name);
        test::FaultyDisk disk(c.fault);
        // GTEST_SKIP leaves the whole test, so the remaining cases are not tried either.
        if (!disk.error().isEmpty()) GTEST_SKIP() << "no disk can be mounted here: " << disk.error().toStdString();
        const QString path = disk.filePath("settings.json");
        // Held by pointer so that it can be replaced below, and declared after the disk so that it
        // is destroyed before it.
        auto store = std::make_unique<UserDefaults>(path);
        store->setData("blob", QByteArray(c.valueSize, 'b'));
        store->setInteger("volume", 1);
        ASSERT_TRUE(store->flush());
        QFile saved(path);
        ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
        const QByteArray before = saved.readAll();
        // The same QFile is opened again after the failed save, which works only on a closed one.
        saved.close();
        // Guards the table: the 16-byte case must stay below 16 KiB in the file and the 32 KiB
        // case go above it, or the two would test the same path.
        ASSERT_EQ(before.size() > 16 * 1024, c.valueSize > 16);
        ASSERT_TRUE(disk.breakDown());

        log::Recorder recorder;
        store->setInteger("volume", 2);
        EXPECT_FALSE(store->flush());
        EXPECT_EQ(recorder.linesTagged("[SETTINGS]"),
                  std::vector<std::string>{QStringLiteral("[SETTINGS] could not save settings: %1 (%2)")
                                               .arg(QString::fromLatin1(c.reason), path)
                                               .toStdString()});
        ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
        EXPECT_EQ(saved.readAll(), before);
        saved.close();
        // No half-written temporary file may stay behind, and a failed save puts nothing aside.
        EXPECT_EQ(disk.entries(), QStringList{"settings.json"});
        if (c.fault != test::DiskFault::full) continue;

        // Space freed: the next save writes what the failed one could not.
        ASSERT_TRUE(disk.leaveFree(256 * 1024));
        // No setter runs before this flush, so the store must still know that the value 2 is
        // unsaved.
        EXPECT_TRUE(store->flush());
        // The new store loads before the old one is destroyed, so the values below come from the
        // flush and not from a last save of the old store.
        store = std::make_unique<UserDefaults>(path);
        EXPECT_EQ(store->integerValue("volume"), 2);
        EXPECT_EQ(store->dataValue("blob"), QByteArray(c.valueSize, 'b'));
    }
}

}  // namespace
}  // namespace orvelo
