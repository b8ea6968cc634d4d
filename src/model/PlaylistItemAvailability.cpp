// Whether a row's file can be read, cached per path for a short while so that row views
// and loads do not touch the file system on every redraw. The cache is the main thread's.

#include "model/PlaylistItem.h"

#include "core/AppTime.h"

#include <QFileInfo>

#include <chrono>

namespace orvelo {
namespace {

constexpr std::chrono::nanoseconds kCacheLifetime = std::chrono::seconds(2);

struct Availability {
    bool readable = false;
    std::chrono::nanoseconds checkedAt{0};
};

// Lives for the whole run and is never pruned: one entry per path ever shown.
QHash<QString, Availability>& availabilityCache() {
    static QHash<QString, Availability> cache;
    return cache;
}

}  // namespace

bool isReadableFile(const QString& path) {
    const QFileInfo file(path);
    return file.exists() && file.isReadable();
}

bool PlaylistItem::isAvailable() const {
    if (kind != PlaylistItemKind::clip) return true;
    const auto now = appClock().now();
    const QString path = filePath();
    auto& cache = availabilityCache();
    const auto cached = cache.constFind(path);
    if (cached != cache.constEnd() && now - cached->checkedAt < kCacheLifetime) return cached->readable;
    const bool readable = isReadableFile(path);
    cache.insert(path, {readable, now});
    return readable;
}

bool PlaylistItem::applyAvailabilitySweep(const QHash<QString, bool>& results) {
    const auto now = appClock().now();
    auto& cache = availabilityCache();
    bool changed = false;
    for (auto result = results.constBegin(); result != results.constEnd(); ++result) {
        const auto cached = cache.constFind(result.key());
        if (cached != cache.constEnd() && cached->readable != result.value()) changed = true;
        cache.insert(result.key(), {result.value(), now});
    }
    return changed;
}

}  // namespace orvelo
