/*
 * Numbers each scan on the main thread and carries that number through the pool and back to decide
 * whether its result still counts.
 */
#include "player/BackgroundScan.h"

#include <QCoreApplication>
#include <QThreadPool>
#include <utility>

namespace orvelo::player {

void BackgroundScan::start(std::function<Publisher()> scan) {
    const uint64_t generation = ++*latestGeneration_;
    QThreadPool::globalInstance()->start(
        [scan = std::move(scan), owner = QPointer<QObject>(owner_), latest = latestGeneration_, generation] {
            Publisher publish = scan();
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [publish = std::move(publish), owner, latest, generation] {
                    // After scans 1 and 2 start, latest holds 2, so scan 1's result is dropped
                    // even if it arrives last.
                    if (owner && *latest == generation) publish();
                },
                Qt::QueuedConnection);
        });
}

}  // namespace orvelo::player
