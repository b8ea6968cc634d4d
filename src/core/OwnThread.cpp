#include "core/OwnThread.h"

#include "core/ThreadHandOff.h"

#include <future>
#include <utility>

namespace orvelo {

void startOwnThread(QThread*& thread, std::unique_ptr<QObject>& anchor, const char* name,
                    const std::function<void()>& make) {
    thread = new QThread;
    thread->setObjectName(QString::fromLatin1(name));
    anchor = std::make_unique<QObject>();
    anchor->moveToThread(thread);
    // Queued before the thread starts, so that the start itself hands the call over.
    std::promise<void> made;
    QMetaObject::invokeMethod(
        anchor.get(),
        [&made, &make] {
            make();
            made.set_value();
        },
        Qt::QueuedConnection);
    thread->start();
    made.get_future().wait();
}

void endOwnThread(QThread*& thread, std::unique_ptr<QObject>& anchor, ThreadHandOff& handOff,
                  const std::function<void()>& takeApart) {
    std::promise<void> ended;
    // Taken apart from the anchor's call, not from inside the hand-off it may destroy.
    handOff.post([&anchor, &ended, &takeApart] {
        QMetaObject::invokeMethod(
            anchor.get(),
            [&ended, &takeApart] {
                takeApart();
                ended.set_value();
            },
            Qt::QueuedConnection);
    });
    ended.get_future().wait();
    thread->quit();
    thread->wait();
    delete std::exchange(thread, nullptr);
    anchor.reset();
}

}  // namespace orvelo
