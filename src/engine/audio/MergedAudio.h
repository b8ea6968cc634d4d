#pragma once

// One clip's sound as it is read: a slot per source (a decoded track of the clip, or its
// linked audio file), each holding the samples read but not yet used, merged side by side
// into interleaved frames of all slots' channels (at most 16). Each source is read only
// as far as the frame being built needs.
//
// Lock: the mutex guards the slots' pending samples and exhausted flags; every read from a
// source happens outside it. The slot list itself is replaced only while no merge runs
// (the decoder thread attaches and releases between frames, or with the threads stopped).

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "engine/audio/PcmToS32.h"

namespace orvelo::engine {

// Where one slot's samples come from.
class AudioSampleSource {
public:
    virtual ~AudioSampleSource() = default;
    // Replaces `bytes` with the next buffer: 32-bit samples, or the stored format for a
    // pass-through source. False at the end of the stream (or when reading failed).
    virtual bool readBuffer(std::vector<uint8_t>& bytes) = 0;
};

// The one reader all of a sound's slots read through, when it can start again at another
// time on the file it has open: a loop wrap then costs a seek instead of an open.
class RestartableAudioReader {
public:
    virtual ~RestartableAudioReader() = default;
    // Reads again from `seconds` on; false when it cannot go there (it is then of no use).
    virtual bool restartAt(double seconds) = 0;
};

struct AudioSlot {
    std::unique_ptr<AudioSampleSource> source;
    int32_t channels = 0;
    bool exhausted = false;
    // The source delivers its stored PCM, converted here.
    bool passThrough = false;
    PcmFormat sourceFormat;
    // Bytes per sample frame as delivered.
    int64_t bytesPerFrame = 0;
    // Samples read and converted, not yet merged: `channels` per frame.
    std::vector<int32_t> pending;
    // The last buffer read, kept so that reading allocates nothing once warmed up.
    std::vector<uint8_t> buffer;
};

class MergedAudio {
public:
    // The slots become the sources; the merged frames are emptied. Slots without storage
    // of their own take that of slots released before, so that a loop wrap or a new
    // reader of the same sound reads into warm buffers. `origin`, when given, is the reader
    // every slot reads through.
    void attach(std::vector<AudioSlot> slots, std::shared_ptr<RestartableAudioReader> origin = nullptr);
    // The slots read again from `seconds` on through their reader, every sample held
    // dropped; false when they came from no restartable reader or it refused (the sound
    // must then be attached anew).
    bool restartAt(double seconds);
    bool restartable() const { return origin_ != nullptr; }
    // Lets go of every source and sample, keeping the slots' storage. Answers the slots
    // for the caller to let go.
    std::vector<AudioSlot> release();

    bool attached() const { return total_ > 0; }
    int32_t totalChannels() const { return total_; }
    // Merged frames waiting to be used.
    size_t heldFrames() const { return total_ > 0 ? merged_.size() / size_t(total_) : 0; }
    int32_t* frames() { return merged_.data(); }

    // Reads and merges until `wanted` frames are held, fewer when every source ended or
    // `stop` is set. A slot that ends early leaves zeros in its columns.
    void drainTo(size_t wanted, const std::atomic<bool>* stop);
    // Adds silent frames up to `frames` held.
    void padTo(size_t frames);
    // Drops the first `frames` merged frames.
    void consume(size_t frames);

private:
    // Reads a slot's source until it holds `frames` frames or ends.
    void fill(AudioSlot& slot, size_t frames);

    std::mutex mutex_;
    std::vector<AudioSlot> slots_;
    std::shared_ptr<RestartableAudioReader> origin_;
    int32_t total_ = 0;
    std::vector<int32_t> merged_;
    // Storage of released slots, emptied, for the next attach.
    std::vector<std::vector<int32_t>> sparePending_;
    std::vector<std::vector<uint8_t>> spareBuffers_;
};

}  // namespace orvelo::engine
