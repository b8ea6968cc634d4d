// Sources that stop answering, as a show's media does: a FIFO nobody writes, a FIFO whose
// writer stops half-way, a file on a mount that stops answering at its first read or half-way.
// The operator's cancel ends the conversion without waiting for the source; left alone, the
// conversion fails at its time limit with a text naming the source and what to check: the
// program writing a pipe, the drive a file is on. Through the manager, the
// row ends "Cancelled" or "Failed: …" and the movie begun for it is deleted, while a movie
// that was there before the run stays untouched.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <thread>

#include "Patience.h"
#include "StallingFifo.h"
#include "StallingFuseFile.h"
#include "model/PlaylistManager.h"
#include "model/ProjectManager.h"
#include "tools/transcode/TranscodeManager.h"
#include "tools/transcode/TranscodePipeline.h"

namespace orvelo {
namespace {

using engine::test::StallingFifo;
using engine::test::StallingFuseFile;

// Short, so that the cases that run into it end soon; a loaded machine only makes it later.
constexpr std::chrono::milliseconds kShortReadTimeLimit{300};

// Runs ffmpeg on a thread of its own: Qt starts a program with a vfork that the thread
// sanitizer cannot follow.
void makeMovie(const QString& path, const QString& size, const QStringList& format) {
    bool finished = false;
    int exitCode = -1;
    QByteArray errors;
    std::thread([&] {
        QProcess ffmpeg;
        ffmpeg.start("ffmpeg", QStringList{"-v", "error", "-y", "-f", "lavfi", "-i", "testsrc2=d=2:r=25:s=" + size,
                                           "-f", "lavfi", "-i", "sine=d=2", "-c:v", "libx264", "-preset", "ultrafast",
                                           "-pix_fmt", "yuv420p", "-c:a", "aac"}
                                   << format << path);
        finished = ffmpeg.waitForFinished(60000);
        exitCode = ffmpeg.exitCode();
        errors = ffmpeg.readAllStandardError();
    }).join();
    ASSERT_TRUE(finished);
    ASSERT_EQ(exitCode, 0) << errors.toStdString();
}

// Whether a descriptor of this process is open on `path`: the reader has the source open.
bool openHere(const QString& path) {
    const std::filesystem::path target = std::filesystem::weakly_canonical(path.toStdString());
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", error)) {
        std::error_code unreadable;
        if (std::filesystem::read_symlink(entry.path(), unreadable) == target) return true;
    }
    return false;
}

// A source that stops answering.
class StalledSource {
public:
    virtual ~StalledSource() = default;
    virtual QString path() const = 0;
    // Why the source cannot be made here; empty when it can.
    virtual std::string whyNotUsable() const { return {}; }
    // A reader has met the stall and waits on it.
    virtual bool waitedOn() const = 0;
    // Lets every wait on the source end, so that a reader that never gives up ends too.
    virtual void release() = 0;
};

class FifoWithoutWriter final : public StalledSource {
public:
    explicit FifoWithoutWriter(QString path) : path_(std::move(path)) {
        EXPECT_EQ(::mkfifo(QFile::encodeName(path_).constData(), 0600), 0);
    }
    QString path() const override { return path_; }
    bool waitedOn() const override { return openHere(path_); }
    // A writer that comes and goes: a reader waiting to open the FIFO opens it and meets its end.
    void release() override {
        const int fd = ::open(QFile::encodeName(path_).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0) ::close(fd);
    }

private:
    QString path_;
};

class FifoThatStops final : public StalledSource {
public:
    FifoThatStops(const QString& path, const QString& stream)
        : fifo_(path.toStdString(), stream.toStdString(), std::size_t(QFile(stream).size() / 3)) {}
    QString path() const override { return QString::fromStdString(fifo_.path()); }
    bool waitedOn() const override { return fifo_.partWritten(); }
    void release() override { fifo_.closeWriter(); }

private:
    StallingFifo fifo_;
};

class MountThatStops final : public StalledSource {
public:
    // Stalls every read from `offset` on; from 0, the first read of the file.
    MountThatStops(const QString& movie, const std::string& name, std::int64_t offset)
        : mounted_(movie.toStdString(), name) {
        if (mounted_.usable()) mounted_.stallFrom(offset);
    }
    QString path() const override { return QString::fromStdString(mounted_.path()); }
    std::string whyNotUsable() const override { return mounted_.usable() ? std::string() : mounted_.whyNotUsable(); }
    bool waitedOn() const override { return mounted_.readsWaiting() > 0; }
    void release() override { mounted_.release(); }

private:
    StallingFuseFile mounted_;
};

class StalledSourceTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        folder = std::make_unique<QTemporaryDir>();
        // The index first, and pictures kept whole (a megabyte in all), so that a read half-way
        // through the file comes after the source has opened: it is one of the pictures'.
        makeMovie(movie(), "640x360", {"-qp", "0", "-movflags", "+faststart"});
        makeMovie(stream(), "320x180", {"-f", "mpegts"});
    }
    static void TearDownTestSuite() { folder.reset(); }

    static QString movie() { return folder->filePath("clip.mov"); }
    static QString stream() { return folder->filePath("clip.ts"); }

    using MakeSource = std::function<std::unique_ptr<StalledSource>(const QString& caseFolder)>;
    struct Stall {
        const char* name;
        MakeSource make;
        const char* advice;  // what the failure tells the operator to do
    };
    static std::vector<Stall> stalls() {
        constexpr const char* kPipe = "nothing was written to the pipe for 0.3 s. Start the program that writes it";
        constexpr const char* kDrive = "Check that the drive or network share it is on is connected";
        return {
            {"a FIFO nobody writes",
             [](const QString& at) { return std::make_unique<FifoWithoutWriter>(at + "/live.mov"); }, kPipe},
            {"a FIFO whose writer stops",
             [](const QString& at) { return std::make_unique<FifoThatStops>(at + "/live.ts", stream()); }, kPipe},
            {"a mount that stops at the first read",
             [](const QString&) { return std::make_unique<MountThatStops>(movie(), "stops-at-once.mov", 0); }, kDrive},
            {"a mount that stops half-way",
             [](const QString&) {
                 return std::make_unique<MountThatStops>(movie(), "stops-half-way.mov", QFile(movie()).size() / 2);
             },
             kDrive},
        };
    }

    static inline std::unique_ptr<QTemporaryDir> folder;
};

// The conversion of a stalled source on a thread of its own: cancelled once the reader waits
// on the stall, or left to its time limit.
TEST_F(StalledSourceTest, TheConversionEndsAtCancelOrFailsAtItsTimeLimit) {
    for (const bool cancel : {true, false}) {
        for (const Stall& stall : stalls()) {
            SCOPED_TRACE(std::string(stall.name) + (cancel ? ", cancelled" : ", left alone"));
            QTemporaryDir caseFolder;
            const std::unique_ptr<StalledSource> source = stall.make(caseFolder.path());
            if (!source->whyNotUsable().empty()) {
                std::cout << "not run here: " << source->whyNotUsable() << '\n';
                continue;
            }
            const QString destination = caseFolder.filePath("out.mov");
            const int fd = ::open(QFile::encodeName(destination).constData(), O_RDWR | O_CREAT | O_EXCL, 0644);
            ASSERT_GE(fd, 0);
            std::atomic<bool> cancelRequested{false};
            TranscodeRequest request{.sourcePath = source->path(), .destinationFd = fd, .durationSeconds = 2.0};
            // Cancelled cases keep the usual limit: only the cancel may end them.
            if (!cancel) request.sourceReadTimeLimit = kShortReadTimeLimit;
            auto conversion =
                std::async(std::launch::async, [&] { return transcodeMovie(request, cancelRequested, [](double) {}); });
            if (cancel) {
                EXPECT_TRUE(QTest::qWaitFor([&] { return source->waitedOn(); }, test::kPatienceMs));
                cancelRequested.store(true);
            }
            const bool ended = conversion.wait_for(test::kPatience) == std::future_status::ready;
            EXPECT_TRUE(ended) << "still waiting on the source";
            if (!ended) source->release();
            const std::optional<QString> failure = conversion.get();
            ::close(fd);
            if (!ended) continue;
            if (cancel) {
                EXPECT_EQ(failure, std::nullopt);
            } else {
                ASSERT_TRUE(failure);
                EXPECT_TRUE(failure->contains(source->path())) << failure->toStdString();
                EXPECT_TRUE(failure->contains("is not responding")) << failure->toStdString();
                EXPECT_TRUE(failure->contains(stall.advice)) << failure->toStdString();
            }
        }
    }
}

// The manager converting a FIFO nobody writes, beside a movie an earlier run left there: the
// operator cancels, the source runs into its time limit, or the program quits mid-run.
TEST_F(StalledSourceTest, TheRowEndsAndOnlyTheMovieBegunForItIsDeleted) {
    enum class Ending { cancel, timeLimit, managerGone };
    for (const Ending ending : {Ending::cancel, Ending::timeLimit, Ending::managerGone}) {
        SCOPED_TRACE(int(ending));
        QTemporaryDir caseFolder;
        FifoWithoutWriter source(caseFolder.filePath("Live.mov"));
        const QString earlier = caseFolder.filePath("Live_ProRes.mov");
        ASSERT_TRUE(QFile::copy(movie(), earlier));

        PlaylistManager playlist;
        ProjectManager project{ProjectServices{}};
        auto manager = std::make_unique<TranscodeManager>(
            nullptr, [ending](TranscodeRequest request, const std::atomic<bool>& cancelRequested,
                              const TranscodeProgress& progress) {
                if (ending == Ending::timeLimit) request.sourceReadTimeLimit = kShortReadTimeLimit;
                return transcodeMovie(request, cancelRequested, progress);
            });
        manager->setPlaylist(&playlist);
        manager->setProject(&project);
        VideoFileInfo info;
        info.frameRate = 25.0;
        info.duration = 2.0;
        const PlaylistItem row(QUrl::fromLocalFile(source.path()), info);
        playlist.setItems({row});
        manager->start({row}, TranscodePreset::proResHQ, TranscodeResolution::original, TranscodeFrameRate::original);
        if (ending != Ending::timeLimit) {
            EXPECT_TRUE(QTest::qWaitFor([&] { return source.waitedOn(); }, test::kPatienceMs));
            // The run's thread posts the row's new status to this one: it may come after the wait began.
            EXPECT_TRUE(
                QTest::qWaitFor([&] { return manager->statusByItem().value(row.id) == TranscodeManager::kTranscoding; },
                                test::kPatienceMs))
                << manager->statusByItem().value(row.id).toStdString();
        }

        bool ended = false;
        if (ending == Ending::managerGone) {
            // Going waits for the run: a watchman lets the source go should that wait not end.
            std::promise<void> gone;
            std::atomic<bool> letGo{false};
            std::thread watchman([&source, &letGo, finished = gone.get_future()] {
                if (finished.wait_for(test::kPatience) == std::future_status::ready) return;
                letGo = true;
                source.release();
            });
            manager.reset();
            gone.set_value();
            watchman.join();
            ended = !letGo;
            EXPECT_TRUE(ended) << "still waiting on the source";
        } else {
            if (ending == Ending::cancel) manager->requestCancel();
            ended = QTest::qWaitFor([&] { return !manager->isRunning(); }, test::kPatienceMs);
            EXPECT_TRUE(ended) << "still waiting on the source";
            if (!ended) {
                source.release();
                ASSERT_TRUE(QTest::qWaitFor([&] { return !manager->isRunning(); }, test::kPatienceMs));
            }
        }
        if (!ended) continue;

        if (manager) {
            const QString status = manager->statusByItem().value(row.id);
            if (ending == Ending::cancel) {
                EXPECT_EQ(status, TranscodeManager::kCancelled);
            } else {
                EXPECT_TRUE(status.startsWith(TranscodeManager::kFailedPrefix + "\u201c" + source.path()))
                    << status.toStdString();
            }
            EXPECT_EQ(manager->finishedCount(), 0);
        }
        EXPECT_EQ(QDir(caseFolder.path()).entryList(QDir::Files | QDir::System, QDir::Name),
                  (QStringList{"Live.mov", "Live_ProRes.mov"}));
        QFile kept(earlier);
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        QFile original(movie());
        ASSERT_TRUE(original.open(QIODevice::ReadOnly));
        EXPECT_EQ(kept.readAll(), original.readAll());
        EXPECT_EQ(playlist.items()[0], row);
    }
}

}  // namespace
}  // namespace orvelo
