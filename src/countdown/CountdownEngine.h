#pragma once

// The one countdown model every surface shows. The main window feeds it ten times a second;
// it builds the picture from those inputs and the countdown settings, and publishes it only
// when it differs, so an unchanged picture wakes nobody. `state` changes on the main thread.

#include "countdown/CountdownState.h"

#include <QObject>

#include <cstdint>
#include <optional>

namespace orvelo {

class AppSettings;

class CountdownEngine final : public QObject {
    Q_OBJECT
public:
    explicit CountdownEngine(AppSettings& settings, QObject* parent = nullptr);

    const CountdownState& state() const { return state_; }

    // Callable from any thread: built where it is called, stored on the main thread.
    void publish(bool hasClip, bool isPlaying, std::int64_t framesLeft, double frameRate,
                 const QString& currentClipName, const QString& nextClipName,
                 const std::optional<QString>& bookmarkName, std::optional<std::int64_t> bookmarkFramesLeft);

    // The state publish() would build from these inputs and the current settings.
    static CountdownState build(const AppSettings& settings, bool hasClip, bool isPlaying, std::int64_t framesLeft,
                                double frameRate, const QString& currentClipName, const QString& nextClipName,
                                const std::optional<QString>& bookmarkName,
                                std::optional<std::int64_t> bookmarkFramesLeft);
    // The digit colour for the seconds left: the first warning threshold at or above them,
    // else the base colour.
    static CountdownColor resolveColor(std::int64_t remaining, const AppSettings& settings);
    // The line colours and the four sizes.
    static void applyStyling(CountdownState& state, const AppSettings& settings);

signals:
    void stateChanged();

private:
    void store(const CountdownState& state);

    AppSettings& settings_;
    CountdownState state_;
};

}  // namespace orvelo
