#pragma once

// The countdown as a 1080p picture on a spare DeckLink output: each new countdown state is
// rendered into a 1920 × 1080 BGRA image and handed to the engine, which keeps the device fed
// at 29.97 or 59.94 frames a second.

#include "countdown/CountdownState.h"

#include <QImage>
#include <QObject>
#include <QString>

#include <cstdint>
#include <optional>

namespace orvelo {

class CountdownEngine;

class CountdownBMDOutput final : public QObject {
    Q_OBJECT
public:
    explicit CountdownBMDOutput(CountdownEngine& engine, QObject* parent = nullptr);
    ~CountdownBMDOutput() override;

    // Main thread. `subDevicePersistentID` is the device's persistent ID as decimal text.
    // Keeps a running output when nothing changed, restarts it on another device or rate,
    // stops it when disabled.
    void setEnabled(bool enabled, const QString& subDevicePersistentID, bool use5994);

    // Published, main thread.
    bool isRunning() const { return running_; }
    const QString& lastError() const { return lastError_; }

    // The 1920 × 1080 BGRA picture of a state.
    static QImage render(const CountdownState& state);

signals:
    void statusChanged();

private:
    // Starts the engine's output; on success shows the current state and follows the engine's.
    void start(std::int64_t persistentId, bool use5994);
    void stop();
    // Renders the engine's current state and hands it to the output, while running.
    void pushCurrentState();
    // A state published by the engine: pushed unless equal to the one delivered before.
    void deliver();
    void setStatus(bool running, const QString& lastError);

    CountdownEngine& engine_;
    bool running_ = false;
    QString lastError_;
    QMetaObject::Connection subscription_;
    std::optional<CountdownState> lastDelivered_;
    std::int64_t currentPersistentId_ = 0;
    bool currentUse5994_ = false;
};

}  // namespace orvelo
