#include "model/RowFileReaders.h"

#include "log/Log.h"
#include "model/PlaylistItem.h"

#include <QFileInfo>

#include <pthread.h>

#include <algorithm>
#include <filesystem>
#include <mutex>
#include <thread>

namespace orvelo {

// The files of one read() and what has come back of them, shared by its readers.
struct RowFileReaders::Round {
    Round(std::uint64_t generation, QList<RowFile> files) : generation(generation), files(std::move(files)) {}
    // The next file to read; nothing once every file was taken, when the files are let go of
    // here, on the reader's thread.
    std::optional<RowFile> takeFile();

    const std::uint64_t generation;
    std::mutex mutex;
    // Given out by position, as handed over: tens of thousands of them are neither copied
    // nor freed on the owner's thread.
    QList<RowFile> files;
    qsizetype next = 0;
    QList<RowReading> landed;
    qsizetype unfinished = 0;  // files not yet handed over in a batch
    bool batchAsked = false;
};

RowReading readRowFile(const RowFile& file) {
    RowReading reading{file.id, file.path, file.index, std::nullopt};
    if (!QFileInfo::exists(file.path)) {
        reading.missing = true;
        return reading;
    }
    // A still that is no file to read (a pipe) keeps its stored information.
    std::error_code error;
    if (PlaylistItem::isStillImagePath(file.path) && !std::filesystem::is_regular_file(file.path.toStdString(), error))
        return reading;
    reading.info = PlaylistItem::readFileInfo(file.path);
    return reading;
}

RowFileReaders::RowFileReaders(Landed landed, QObject* parent)
    : QObject(parent), landed_(std::move(landed)), mailbox_(std::make_shared<WorkerMailbox>(this)) {
    batchTimer_.setSingleShot(true);
    batchTimer_.setInterval(kBatchInterval);
    connect(&batchTimer_, &QTimer::timeout, this, [this] { takeBatch(); });
}

RowFileReaders::~RowFileReaders() { mailbox_->close(); }

void RowFileReaders::read(QList<RowFile> files) {
    const qsizetype count = files.size();
    round_ = std::make_shared<Round>(mailbox_->nextGeneration(), std::move(files));
    batchTimer_.stop();
    missingCount_ = 0;
    firstMissing_.clear();
    if (count == 0) return;
    round_->unfinished = count;
    // The first reader starts the others: each thread's start costs this thread a fraction
    // of a millisecond.
    const int readers = int(std::min<qsizetype>(kReaderCount, count));
    std::thread([round = round_, mailbox = mailbox_, owner = this, readers] {
        for (int index = 1; index < readers; ++index) std::thread(readFiles, round, mailbox, owner).detach();
        readFiles(round, mailbox, owner);
    }).detach();
}

std::optional<RowFile> RowFileReaders::Round::takeFile() {
    QList<RowFile> taken;  // freed once the lock is released
    const std::lock_guard lock(mutex);
    if (next < files.size()) return files.at(next++);
    taken.swap(files);
    return std::nullopt;
}

void RowFileReaders::readFiles(std::shared_ptr<Round> round, std::shared_ptr<WorkerMailbox> mailbox,
                               RowFileReaders* owner) {
    pthread_setname_np(pthread_self(), "ORVELO rowread");
    while (mailbox->isCurrent(round->generation)) {
        const std::optional<RowFile> file = round->takeFile();
        if (!file) return;
        RowReading reading = readRowFile(*file);
        const std::lock_guard lock(round->mutex);
        round->landed.append(std::move(reading));
        // The first reading of a batch asks for the batch; the owner's timer gathers the rest.
        if (!std::exchange(round->batchAsked, true)) {
            mailbox->post(round->generation, [owner, generation = round->generation] {
                if (owner->round_ && owner->round_->generation == generation && !owner->batchTimer_.isActive())
                    owner->batchTimer_.start();
            });
        }
    }
}

void RowFileReaders::takeBatch() {
    if (!round_) return;
    QList<RowReading> batch;
    bool finished = false;
    {
        const std::lock_guard lock(round_->mutex);
        batch.swap(round_->landed);
        round_->unfinished -= batch.size();
        round_->batchAsked = false;
        finished = round_->unfinished == 0;
    }
    for (const RowReading& reading : batch) {
        if (!reading.missing) continue;
        ++missingCount_;
        if (firstMissing_.isEmpty() || reading.path < firstMissing_) firstMissing_ = reading.path;
    }
    if (finished) reportMissingFiles();
    if (!batch.isEmpty() && landed_) landed_(batch);
}

void RowFileReaders::reportMissingFiles() {
    if (missingCount_ == 0) return;
    const QString path = QString::fromStdString(log::outsideText(firstMissing_.toStdString()));
    const QString line =
        missingCount_ == 1
            ? QStringLiteral("Warning: File not found at %1 — loading as unavailable").arg(path)
            : QStringLiteral("Warning: %1 files not found (the first at %2) — loading them as unavailable")
                  .arg(missingCount_)
                  .arg(path);
    log::untagged(line.toStdString(), log::Level::warning);
    missingCount_ = 0;
}

bool RowFileReaders::isReading() const {
    if (!round_) return false;
    const std::lock_guard lock(round_->mutex);
    return round_->unfinished > 0;
}

}  // namespace orvelo
