#pragma once

// The countdown as a 1080p picture on a spare DeckLink output: each new countdown state is
// rendered into a 1920 × 1080 BGRA image and handed to the engine, which keeps the device fed
// at 29.97 or 59.94 frames a second.

#include "countdown/CountdownState.h"

#include <QImage>
#include <QObject>
#include <QString>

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
    CountdownEngine& engine_;
    bool running_ = false;
    QString lastError_;
};

}  // namespace orvelo
