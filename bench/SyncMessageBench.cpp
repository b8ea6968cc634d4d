// Writing and reading the largest message of the sync link: a project push carrying a 2 MB
// project document, whose quotes and backslashes are escaped once more inside the message.

#include "model/ProjectFile.h"
#include "sync/model/SyncMessageCodec.h"

#include <benchmark/benchmark.h>

namespace {

using namespace orvelo;

constexpr qsizetype kDocumentBytes = 2 * 1024 * 1024;

// The quotes in the filename and the backslash in a bookmark exercise the escaping: one such
// character takes two in the document and four in the message. In and out frames and bookmarks
// keep the order 12, 120, 900, 1700.
ProjectClip clipAt(int index) {
    ProjectClip clip;
    clip.id = QUuid::createUuid();
    clip.filename = QStringLiteral("Act %1 \"Finale\" cue.mov").arg(index);
    clip.displayName = QStringLiteral("Act %1 — Finale").arg(index);
    clip.filePath = QStringLiteral("/Volumes/Show Media/Gala 2026/Act %1/").arg(index) + clip.filename;
    // The values are positional, so they must follow the order in which the fields are declared.
    clip.fileInfo = {3840, 2160, 29.97002997, 60.06, "ProRes 4444", "QuickTime", "yuva444p12le",
                     true, 16,   48000,       1800,  107892,        true,        true};
    clip.inFrame = 12;
    clip.outFrame = 1700;
    clip.bookmarks = {{QUuid::createUuid(), 120, QStringLiteral("Lights \\ sound")},
                      {QUuid::createUuid(), 900, QStringLiteral("Confetti")}};
    clip.gainDB = -4.5;
    clip.triggerTC = QStringLiteral("01:00:00:00");
    return clip;
}

// A realistic project document of at least 2 MB, as the Primary saves and pushes it.
QByteArray projectDocument() {
    ProjectFile file;
    file.name = QStringLiteral("Gala 2026");
    QByteArray document;
    // The whole document is encoded again after each 100 clips, so it ends less than one batch
    // above the limit. Clip numbers run on across batches, 0 to 99, then 100 to 199.
    while (document.size() < kDocumentBytes) {
        for (int row = 0; row < 100; ++row) file.clips.append(clipAt(int(file.clips.size())));
        document = file.encode(nullptr).value_or(QByteArray());
        // A failed encode leaves the size at 0, and without this return the loop would never end.
        if (document.isEmpty()) return {};
    }
    return document;
}

SyncMessage projectPush() {
    return {SyncMessage::ProjectPush{.rev = 42,
                                     .projectName = QStringLiteral("Gala 2026"),
                                     .json = projectDocument(),
                                     .projectPath = QStringLiteral("/home/show/Gala 2026.orvelo")}};
}

// The message is built once, before the timed loop, so only the encoding is measured. The byte
// rate counts the finished message with its escapes, which is larger than the document it carries.
void EncodeProjectPush(benchmark::State& state) {
    const SyncMessage message = projectPush();
    qsizetype written = 0;
    for (auto _ : state) {
        const std::optional<QByteArray> json = encodeSyncMessage(message);
        if (!json) state.SkipWithError("the push could not be written");
        written = json ? json->size() : 0;
        benchmark::DoNotOptimize(json);
    }
    state.SetBytesProcessed(state.iterations() * written);
    state.counters["messageBytes"] = double(written);
}
BENCHMARK(EncodeProjectPush)->Unit(benchmark::kMillisecond);

// The input is encoded once up front and each pass decodes the same bytes, so neither building nor
// writing the push is timed.
void DecodeProjectPush(benchmark::State& state) {
    const QByteArray json = encodeSyncMessage(projectPush()).value_or(QByteArray());
    for (auto _ : state) {
        const std::optional<SyncMessage> message = decodeSyncMessage(json);
        if (!message) state.SkipWithError("the push could not be read");
        benchmark::DoNotOptimize(message);
    }
    state.SetBytesProcessed(state.iterations() * json.size());
    state.counters["messageBytes"] = double(json.size());
}
BENCHMARK(DecodeProjectPush)->Unit(benchmark::kMillisecond);

}  // namespace
