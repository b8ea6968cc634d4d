#include "countdown/CountdownStateSnapshot.h"

namespace orvelo {

namespace {

QString ownText(const QString& text) { return QString(text.constData(), text.size()); }

// A state whose texts share no buffer with the one given. Qt shares text buffers between
// copies and counts their users inside Qt Core, where the thread checkers cannot see it; the
// snapshot's own texts are therefore only ever counted under its lock.
CountdownState ownCopy(const CountdownState& state) {
    CountdownState copy = state;
    copy.formatted = ownText(state.formatted);
    copy.currentClipName = ownText(state.currentClipName);
    copy.nextClipName = ownText(state.nextClipName);
    if (state.bookmarkName) copy.bookmarkName = ownText(*state.bookmarkName);
    if (state.bookmarkFormatted) copy.bookmarkFormatted = ownText(*state.bookmarkFormatted);
    return copy;
}

}  // namespace

void CountdownStateSnapshot::store(const CountdownState& state) {
    CountdownState copy = ownCopy(state);
    std::lock_guard lock(mutex_);
    state_ = std::move(copy);
}

CountdownState CountdownStateSnapshot::load() const {
    std::lock_guard lock(mutex_);
    return ownCopy(state_);
}

}  // namespace orvelo
