#pragma once

// A FIFO whose writer hands its first reader the first part of a file and then keeps the
// pipe open without writing: the reader's next read finds a live writer and no data,
// as from a stream or a share that stopped answering. The writer never blocks, so the
// FIFO can be let go whatever the reader did.

#include <atomic>
#include <cstddef>
#include <string>
#include <thread>

namespace orvelo::engine::test {

class StallingFifo {
public:
    // Makes the FIFO at `path` and starts the writer, which serves `bytes` of the file at
    // `source` to the first reader that opens it.
    StallingFifo(std::string path, const std::string& source, size_t bytes);
    ~StallingFifo();
    StallingFifo(const StallingFifo&) = delete;
    StallingFifo& operator=(const StallingFifo&) = delete;

    const std::string& path() const { return path_; }
    // Every byte of the part has gone into the pipe.
    bool partWritten() const { return partWritten_; }
    // The writer closes its end: the reader meets the end of the stream.
    void closeWriter() { closeWriter_ = true; }

private:
    void write(std::string part);

    std::string path_;
    std::atomic<bool> partWritten_{false};
    std::atomic<bool> closeWriter_{false};
    std::atomic<bool> stop_{false};
    std::thread writer_;
};

}  // namespace orvelo::engine::test
