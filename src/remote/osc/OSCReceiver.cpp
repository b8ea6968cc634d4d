#include "remote/osc/OSCReceiver.h"

#include "log/Log.h"
#include "remote/osc/OSCLog.h"
#include "remote/osc/OSCReceiverWorker.h"

#include <QMutexLocker>

namespace {

const char* const kThreadName = "brennascope.osc.receiver";

}  // namespace

OSCReceiver& OSCReceiver::shared() {
    static OSCReceiver* receiver = new OSCReceiver(OSCLog::shared());
    return *receiver;
}

bool OSCReceiver::forcedOn() {
    static const bool forced = qEnvironmentVariableIsSet("BRENNASCOPE_OSCRX");
    return forced;
}

OSCReceiver::OSCReceiver(OSCLog& log, bool forced, QObject* parent)
    : QObject(parent), log_(log), forced_(forced), worker_(new OSCReceiverWorker(*this)) {
    thread_.setObjectName(QString::fromLatin1(kThreadName));
    worker_->moveToThread(&thread_);
    thread_.start();
}

OSCReceiver::~OSCReceiver() {
    // The socket lives on the worker thread and is closed there; nothing posts after this.
    QMetaObject::invokeMethod(
        worker_, [worker = worker_] { delete worker; }, Qt::BlockingQueuedConnection);
    thread_.quit();
    thread_.wait();
}

void OSCReceiver::configure(bool enabled, quint16 port, const QString& prefix) {
    {
        QMutexLocker lock(&prefixMutex_);
        prefix_ = prefix;
    }
    const bool effective = enabled || forced_;
    const QString key =
        QStringLiteral("%1|%2").arg(effective ? QStringLiteral("true") : QStringLiteral("false")).arg(port);
    if (key == boundKey_) {
        return;
    }
    boundKey_ = key;
    stopInternal();
    if (!effective) {
        setStatus(QStringLiteral("Off"), false);
        return;
    }
    if (!enabled) {
        orvelo::log::line("OSC-RX", "remote control is on although its setting is off: BRENNASCOPE_OSCRX is set");
    }
    if (port == 0) {
        setStatus(QStringLiteral("Invalid port"), false);
        return;
    }
    const std::uint64_t generation = generation_;
    QMetaObject::invokeMethod(worker_, [worker = worker_, port, generation] { worker->listen(port, generation); });
    setStatus(QStringLiteral("Starting\u2026"), false);
}

void OSCReceiver::stop() {
    boundKey_.clear();
    stopInternal();
    setStatus(QStringLiteral("Off"), false);
}

void OSCReceiver::stopInternal() {
    ++generation_;
    QMetaObject::invokeMethod(worker_, [worker = worker_] { worker->close(); });
}

void OSCReceiver::setStatus(const QString& status, bool listening) {
    if (status == statusText_ && listening == isListening_) {
        return;
    }
    statusText_ = status;
    isListening_ = listening;
    emit statusChanged();
}

QString OSCReceiver::prefix() const {
    QMutexLocker lock(&prefixMutex_);
    return prefix_;
}

bool OSCReceiver::capturing() const { return log_.capturing(); }

bool OSCReceiver::admit(int count) {
    int pending = pending_.load();
    do {
        if (pending > 0 && pending + count > kMaxPendingDeliveries) {
            droppedDatagrams_.fetch_add(1);
            return false;
        }
    } while (!pending_.compare_exchange_weak(pending, pending + count));
    return true;
}

void OSCReceiver::post(std::vector<OSCDelivery> deliveries) {
    QMetaObject::invokeMethod(
        this, [this, deliveries = std::move(deliveries)] { deliver(deliveries); }, Qt::QueuedConnection);
}

void OSCReceiver::report(std::uint64_t generation, const QString& status, bool listening) {
    QMetaObject::invokeMethod(
        this,
        [this, generation, status, listening] {
            if (generation == generation_) {
                setStatus(status, listening);
            }
        },
        Qt::QueuedConnection);
}

void OSCReceiver::deliver(const std::vector<OSCDelivery>& deliveries) {
    for (const OSCDelivery& delivery : deliveries) {
        if (delivery.record) {
            log_.record(delivery.record->source, delivery.record->address, delivery.record->args,
                        delivery.record->matched);
        }
        if (delivery.command && onCommand_) {
            onCommand_(*delivery.command);
        }
    }
    const int count = static_cast<int>(deliveries.size());
    // The burst is over once the main thread has caught up: one line for what it cost.
    if (pending_.fetch_sub(count) == count) {
        if (const std::uint64_t dropped = droppedDatagrams_.exchange(0)) {
            orvelo::log::line("OSC-RX", orvelo::log::format("dropped %llu datagrams while commands were waiting for "
                                                            "the main thread",
                                                            static_cast<unsigned long long>(dropped)));
        }
    }
}
