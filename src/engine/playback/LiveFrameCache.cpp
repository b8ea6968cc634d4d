/*
 * Keeps one pair of v210 and BGRA pictures per live page key in a small vector that is searched
 * from the front. store() fills or replaces an entry and stamps it with a running count, and that
 * stamp picks the entry to evict when a new key finds the vector full. copy() hands out a stored
 * pair only when both pictures are there and the size matches.
 */
#include "engine/playback/LiveFrameCache.h"

#include <algorithm>
#include <utility>

namespace orvelo::engine {

void LiveFrameCache::store(const std::string& key, SynthPictures pictures) {
    if (key.empty() || !pictures.v210 || !pictures.bgra) return;
    const int64_t width = pictures.v210->width();
    const int64_t height = pictures.v210->height();
    SynthPictures released;
    Entry evicted;
    {
        std::lock_guard lock(mutex_);
        ++storeCount_;
        auto entry = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.key == key; });
        if (entry == entries_.end()) {
            if (entries_.size() >= kMaxPages) {
                // The count rises under the lock, so no two stamps are equal. After stores of A,
                // B, C and A the stamps are A 4, B 2 and C 3, and storing D evicts B.
                const auto oldest = std::min_element(entries_.begin(), entries_.end(),
                                                     [](const Entry& a, const Entry& b) { return a.stamp < b.stamp; });
                evicted = std::move(*oldest);
                entries_.erase(oldest);
            }
            entries_.emplace_back();
            entry = entries_.end() - 1;
            entry->key = key;
        }
        released = std::exchange(entry->pictures, std::move(pictures));
        entry->width = width;
        entry->height = height;
        entry->stamp = storeCount_;
    }
}

bool LiveFrameCache::copy(const std::string& key, int32_t width, int32_t height, SynthPictures& pictures) const {
    std::lock_guard lock(mutex_);
    for (const Entry& entry : entries_) {
        if (entry.key != key) continue;
        if (!entry.pictures.v210 || !entry.pictures.bgra || entry.width != width || entry.height != height)
            return false;
        pictures = {entry.pictures.v210, entry.pictures.bgra};
        return true;
    }
    return false;
}

void LiveFrameCache::drop(const std::string& key) {
    // Declared before the lock, because locals are destroyed in reverse order: the mutex is
    // released first, then the pictures.
    std::vector<Entry> dropped;
    std::lock_guard lock(mutex_);
    const auto gone = std::remove_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.key == key; });
    std::move(gone, entries_.end(), std::back_inserter(dropped));
    entries_.erase(gone, entries_.end());
}

void LiveFrameCache::clear() {
    std::vector<Entry> dropped;
    std::lock_guard lock(mutex_);
    dropped.swap(entries_);
}

size_t LiveFrameCache::size() const {
    std::lock_guard lock(mutex_);
    return entries_.size();
}

}  // namespace orvelo::engine
