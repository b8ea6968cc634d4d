#pragma once

// The newest pictures pushed for the last few live pages, so that a page that becomes
// the current clip starts with its newest picture instead of black. Holds at most three
// pages; a fourth evicts the page stored longest ago.
//
// Lock: its own mutex, a leaf but for being taken inside the synthetic clip's mutex.
// Pictures let go of are released after it is left.

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "engine/playback/SyntheticClip.h"

namespace orvelo::engine {

class LiveFrameCache {
public:
    static constexpr size_t kMaxPages = 3;

    // Keeps both pictures (the v210 one sets the page's size) as the page's newest;
    // nothing without both or without a key.
    void store(const std::string& key, SynthPictures pictures);
    // New references to the page's pictures when it has them at exactly that size.
    bool copy(const std::string& key, int32_t width, int32_t height, SynthPictures& pictures) const;
    void drop(const std::string& key);
    void clear();
    size_t size() const;

private:
    struct Entry {
        std::string key;
        SynthPictures pictures;
        int64_t width = 0;
        int64_t height = 0;
        // The store count when last written: the smallest was stored longest ago.
        uint64_t stamp = 0;
    };

    mutable std::mutex mutex_;
    std::vector<Entry> entries_;
    uint64_t storeCount_ = 0;
};

}  // namespace orvelo::engine
