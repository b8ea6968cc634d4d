/*
 * Keeps scripted devices, pending failures and one stream's callback in a ScriptedLTCInputs, which
 * the inputs from its factory share under one mutex. open() stores the callback, start() sets the
 * running flag, and deliver() then calls the callback until close() clears both. The factory and
 * its inputs refer to the script by reference, so it must outlive them.
 */
#include "ScriptedLTCInput.h"

namespace orvelo {
namespace {

// What a missing device reports, as a real back end's "invalid device" would.
constexpr int kNoSuchDevice = -1;

}  // namespace

void ScriptedLTCInputs::addDevice(const QString& uid, LTCAudioInput::Format format) {
    std::lock_guard lock(mutex_);
    devices_.insert(uid, format);
}

void ScriptedLTCInputs::failNext(Step step, int status) {
    std::lock_guard lock(mutex_);
    // Keyed by step, so a second call for the same step replaces the first status.
    failures_.insert(int(step), status);
}

// Callers already hold mutex_. Taking removes the entry, so a failure strikes once; with none
// scripted, take() gives 0, which callers read as success.
int ScriptedLTCInputs::takeFailure(Step step) { return failures_.take(int(step)); }

LTCAudioInputFactory ScriptedLTCInputs::factory() {
    return [this] { return std::make_unique<ScriptedLTCInput>(*this); };
}

bool ScriptedLTCInputs::deliver(const float* interleaved, int frames) {
    std::lock_guard lock(mutex_);
    if (!running_) return false;
    // Runs with the mutex held, so the callback must not call back into the script or its inputs.
    callback_(context_, interleaved, frames);
    return true;
}

bool ScriptedLTCInputs::isRunning() const {
    std::lock_guard lock(mutex_);
    return running_;
}

int ScriptedLTCInputs::openCount() const {
    std::lock_guard lock(mutex_);
    return openCount_;
}

int ScriptedLTCInput::readFormat(const QString& deviceUID, Format& format) {
    std::lock_guard lock(script_.mutex_);
    if (const int failure = script_.takeFailure(ScriptedLTCInputs::Step::readFormat)) return failure;
    const auto device = script_.devices_.constFind(deviceUID);
    if (device == script_.devices_.constEnd()) return kNoSuchDevice;
    format = *device;
    return 0;
}

int ScriptedLTCInput::open(const QString& deviceUID, const Format&, BlockCallback callback, void* context) {
    // Comes before the lock because close() takes the same mutex.
    close();
    std::lock_guard lock(script_.mutex_);
    if (const int failure = script_.takeFailure(ScriptedLTCInputs::Step::open)) return failure;
    if (!script_.devices_.contains(deviceUID)) return kNoSuchDevice;
    script_.callback_ = callback;
    script_.context_ = context;
    ++script_.openCount_;
    opened_ = true;
    return 0;
}

int ScriptedLTCInput::start() {
    std::lock_guard lock(script_.mutex_);
    if (const int failure = script_.takeFailure(ScriptedLTCInputs::Step::start)) return failure;
    if (!opened_) return kNoSuchDevice;
    script_.running_ = true;
    return 0;
}

void ScriptedLTCInput::close() {
    if (!opened_) return;
    // Taken after any delivery in progress has returned.
    std::lock_guard lock(script_.mutex_);
    script_.running_ = false;
    script_.callback_ = nullptr;
    script_.context_ = nullptr;
    opened_ = false;
}

}  // namespace orvelo
