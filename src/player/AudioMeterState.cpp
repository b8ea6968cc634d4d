/*
 * Stores one set of levels; zeroLevel edits a copy and passes it through setLevels, so muting an
 * already silent channel emits nothing.
 */
#include "player/AudioMeterState.h"

#include <QCoreApplication>
#include <QThread>

namespace orvelo {

AudioMeterState& AudioMeterState::shared() {
    // Never deleted, so no static destructor runs on it at exit.
    static AudioMeterState* instance = new AudioMeterState;
    return *instance;
}

void AudioMeterState::setLevels(const Levels& levels) {
    Q_ASSERT(QThread::currentThread() == thread());
    if (levels == levels_) return;
    levels_ = levels;
    emit levelsChanged();
}

void AudioMeterState::zeroLevel(int channel) {
    if (channel < 0 || channel >= kChannelCount) return;
    Levels levels = levels_;
    levels[size_t(channel)] = 0.0f;
    setLevels(levels);
}

}  // namespace orvelo
