#pragma once

// An LTC input whose devices, failures and blocks a test scripts: the back end the
// receiver's tests and benchmark capture from. Blocks are handed over on the thread that
// calls deliver(), which may be any thread; close() waits for a delivery in progress.

#include "remote/LTCAudioInput.h"

#include <QHash>

#include <mutex>

namespace orvelo {

class ScriptedLTCInputs {
public:
    enum class Step { readFormat, open, start };

    void addDevice(const QString& uid, LTCAudioInput::Format format);
    // The next call of that step fails with the status.
    void failNext(Step step, int status);

    // Makes inputs that capture from these devices.
    LTCAudioInputFactory factory();

    // Hands one block to the running stream; false when no stream runs.
    bool deliver(const float* interleaved, int frames);
    bool isRunning() const;
    // Streams opened so far.
    int openCount() const;

private:
    friend class ScriptedLTCInput;
    int takeFailure(Step step);

    mutable std::mutex mutex_;
    QHash<QString, LTCAudioInput::Format> devices_;
    QHash<int, int> failures_;
    LTCAudioInput::BlockCallback callback_ = nullptr;
    void* context_ = nullptr;
    bool running_ = false;
    int openCount_ = 0;
};

class ScriptedLTCInput final : public LTCAudioInput {
public:
    explicit ScriptedLTCInput(ScriptedLTCInputs& script) : script_(script) {}
    ~ScriptedLTCInput() override { close(); }

    QString backEndName() const override { return QStringLiteral("scripted"); }
    int readFormat(const QString& deviceUID, Format& format) override;
    int open(const QString& deviceUID, const Format& format, BlockCallback callback, void* context) override;
    int start() override;
    void close() override;

private:
    ScriptedLTCInputs& script_;
    bool opened_ = false;
};

}  // namespace orvelo
