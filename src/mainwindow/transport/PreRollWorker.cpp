#include "mainwindow/transport/PreRollWorker.h"

namespace orvelo {

PreRollWorker::PreRollWorker() {
    pool_.setMaxThreadCount(1);
    pool_.setObjectName(QStringLiteral("ORVELO preroll"));
}

PreRollWorker::~PreRollWorker() { dropQueuedAndWait(); }

void PreRollWorker::submit(std::function<void()> preRoll) {
    pool_.clear();
    pool_.start(std::move(preRoll));
}

void PreRollWorker::waitUntilIdle() { pool_.waitForDone(); }

void PreRollWorker::dropQueuedAndWait() {
    pool_.clear();
    pool_.waitForDone();
}

}  // namespace orvelo
