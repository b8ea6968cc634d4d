#pragma once

// A seam for tests in the reader layer: a test installs a rule that makes an open of a
// media file, a reader's start or one of its reads refuse, fail, stall or end early, so
// that every failure road of the decoder can be made to happen on real media. Nothing
// in the product installs one; while none is installed, each call costs one atomic load.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace orvelo::engine {

enum class ReaderCall { Open, Start, Read };

enum class ReaderFault {
    None,
    // Open: the file may not be read. Start: the reader will not start there. Read: no
    // picture comes though the reader still reads (a stall of the platform's reader).
    Refuse,
    // Open: not a readable media file. Start and read: the reader fails.
    Fail,
    // The call waits for `stall` (until the test releases it or the reader is
    // interrupted), then goes on as usual.
    Stall,
    // Open: the file ends before it says anything. Start and read: the reader is at the
    // end of its track.
    EndEarly,
};

struct ReaderCallSite {
    ReaderCall call = ReaderCall::Read;
    std::string path;
    // Order in which the files were opened since the rule was installed, from 1.
    int sourceNumber = 0;
    // Order of this call among the calls of its kind on that file's reader, from 1.
    int64_t callNumber = 0;
};

struct ReaderFaultAction {
    ReaderFault fault = ReaderFault::None;
    std::chrono::milliseconds stall{0};
};

// Installs `rule` for its lifetime; one at a time. Uninstalling releases every stall.
class ScopedReaderFaults {
public:
    using Rule = std::function<ReaderFaultAction(const ReaderCallSite&)>;
    explicit ScopedReaderFaults(Rule rule);
    ~ScopedReaderFaults();
    ScopedReaderFaults(const ScopedReaderFaults&) = delete;
    ScopedReaderFaults& operator=(const ScopedReaderFaults&) = delete;

    // Ends the stalls in progress; they go on as if their time had passed.
    void releaseStalls();
    // How many calls are stalled at the moment.
    int stallsInProgress() const;
    // How many faults the rule has handed out.
    int faultsGiven() const;
    // How many stalls ended because their reader was told to give up.
    int stallsInterrupted() const;

    struct State;

private:
    std::shared_ptr<State> state_;
};

namespace reader_faults {

// A rule is installed.
bool installed();
// The number of the file being opened, for the call sites of its reader; 0 when no rule
// is installed.
int numberNextSource();
// What the rule says about this call; None when no rule is installed.
ReaderFaultAction consult(ReaderCall call, const std::string& path, int sourceNumber, int64_t callNumber);
// Waits out a stall until its time passes, the test releases it or `interrupted` holds;
// false when it was interrupted.
bool stall(std::chrono::milliseconds duration, const std::function<bool()>& interrupted);

}  // namespace reader_faults

}  // namespace orvelo::engine
