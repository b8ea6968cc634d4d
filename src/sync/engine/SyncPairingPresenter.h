#pragma once

// The operator's say in a pairing: a machine asked to pair shows the comparison code that
// both machines derived from the key agreement and pairs only when its operator accepts.
// Called on the main thread; a test answers it directly.

#include <QString>

#include <functional>

namespace orvelo {

struct SyncPairingQuestion {
    QString peerName;
    QString code;  // six digits, the same on both machines when no one sits between them
    // This machine's pairing file cannot be read: pairing replaces it.
    bool replacesUnreadablePairing = false;
};

class SyncPairingPresenter {
public:
    using Answer = std::function<void(bool accepted)>;

    virtual ~SyncPairingPresenter() = default;
    // Shows the question without blocking; answer is called at most once.
    virtual void ask(const SyncPairingQuestion& question, Answer answer) = 0;
    // The question no longer stands (the peer left, the time ran out): close it unanswered.
    virtual void withdraw() = 0;
};

}  // namespace orvelo
