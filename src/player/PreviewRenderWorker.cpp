/*
 * Hands frames to a drawing thread through a single waiting slot guarded by one mutex. The thread
 * empties the slot, draws with the mutex released, then reports its wait time and wakes
 * finishRendering if nothing newer has come in.
 */
#include "player/PreviewRenderWorker.h"

#include <pthread.h>

#include <algorithm>

namespace orvelo {

// The thread member is declared last, so everything run() touches is built before it starts.
PreviewRenderWorker::PreviewRenderWorker(PreviewSurface& surface) : surface_(surface), thread_([this] { run(); }) {}

PreviewRenderWorker::~PreviewRenderWorker() {
    {
        std::lock_guard guard(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

void PreviewRenderWorker::submit(const EnginePicture& frame, uint64_t generation) {
    EnginePicture replaced;  // released outside the lock
    {
        std::lock_guard guard(mutex_);
        replaced = std::exchange(waiting_, frame);
        waitingGeneration_ = generation;
    }
    wake_.notify_one();
}

void PreviewRenderWorker::finishRendering() {
    std::unique_lock guard(mutex_);
    idle_.wait(guard, [this] { return stopping_ || (!waiting_ && !drawing_); });
}

double PreviewRenderWorker::takeDrawableWaitMax() {
    std::lock_guard guard(mutex_);
    return std::exchange(drawableWaitMax_, 0.0);
}

void PreviewRenderWorker::run() {
    pthread_setname_np(pthread_self(), "ORVELO prevdraw");
    std::unique_lock guard(mutex_);
    while (true) {
        wake_.wait(guard, [this] { return stopping_ || waiting_; });
        if (stopping_) break;
        EnginePicture frame = std::exchange(waiting_, EnginePicture());
        const uint64_t generation = waitingGeneration_;
        // Set under the lock that emptied the slot, so finishRendering cannot find both clear
        // while this frame is undrawn.
        drawing_ = true;
        guard.unlock();

        renderer_.render(frame, surface_, generation);
        const double waited = renderer_.takeDrawableWaitMax();
        // Released before drawing_ clears, so the worker holds no drawn frame when finishRendering
        // returns.
        frame = EnginePicture();

        guard.lock();
        drawableWaitMax_ = std::max(drawableWaitMax_, waited);
        drawing_ = false;
        if (!waiting_) idle_.notify_all();
    }
    waiting_ = EnginePicture();
    idle_.notify_all();
}

}  // namespace orvelo
