/*
 * Runs the OSC worker on its own thread and hands its results to the command handler and the log.
 * Binding requests go out through the mailbox, and takeMail brings back status reports and batches
 * of commands. Each stop or rebinding raises generation_, by which late reports of an earlier
 * binding are recognised. Dropped datagrams are added up and logged at a limited rate.
 */
#include "remote/osc/OSCReceiver.h"

#include "log/Log.h"
#include "remote/osc/OSCLog.h"
#include "remote/osc/OSCReceiverWorker.h"

namespace {

const char* const kThreadName = "brennascope.osc.receiver";

}  // namespace

bool OSCReceiver::forcedOn() {
    // Read once per process, and only its presence counts: even the value 0 forces the receiver
    // on.
    static const bool forced = qEnvironmentVariableIsSet("BRENNASCOPE_OSCRX");
    return forced;
}

OSCReceiver::OSCReceiver(OSCLog& log, bool forced, QObject* parent)
    : QObject(parent), log_(log), forced_(forced), worker_(new OSCReceiverWorker(mailbox_, log, *this)) {
    thread_.setObjectName(QString::fromLatin1(kThreadName));
    // Queued calls to the worker run on this thread from here on.
    worker_->moveToThread(&thread_);
    // The socket is made and closed on the worker thread, and so is the worker.
    connect(&thread_, &QThread::finished, worker_, &QObject::deleteLater);
    dropReport_.setSingleShot(true);
    connect(&dropReport_, &QTimer::timeout, this, &OSCReceiver::writeDropReport);
    thread_.start();
}

OSCReceiver::~OSCReceiver() {
    // The worker was given the mailbox and this object, so its thread must end before the members
    // are destroyed.
    thread_.quit();
    thread_.wait();
}

void OSCReceiver::configure(bool enabled, quint16 port, const QString& prefix) {
    // Set before the comparison below and left out of the key, so a new prefix takes effect
    // without rebinding.
    mailbox_.setPrefix(prefix);
    const bool effective = enabled || forced_;
    const QString key =
        QStringLiteral("%1|%2").arg(effective ? QStringLiteral("true") : QStringLiteral("false")).arg(port);
    if (key == boundKey_) {
        return;
    }
    // Kept whatever becomes of the binding: repeating the same settings does not try again until
    // stop clears the key.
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
    requestBinding(true, port);
    setStatus(QStringLiteral("Starting\u2026"), false);
}

void OSCReceiver::stop() {
    boundKey_.clear();
    stopInternal();
    setStatus(QStringLiteral("Off"), false);
}

void OSCReceiver::stopInternal() {
    // Raised before the request is posted, so the request carries the new number and reports with
    // the old one no longer match.
    ++generation_;
    requestBinding(false, 0);
}

void OSCReceiver::requestBinding(bool listen, quint16 port) {
    // The binding is in the mailbox before the call is queued, so it is there when applyBinding
    // runs.
    mailbox_.requestBinding({listen, port, generation_});
    QMetaObject::invokeMethod(worker_, "applyBinding", Qt::QueuedConnection);
}

void OSCReceiver::setStatus(const QString& status, bool listening) {
    if (status == statusText_ && listening == isListening_) {
        return;
    }
    statusText_ = status;
    isListening_ = listening;
    emit statusChanged();
}

void OSCReceiver::takeMail() {
    const OSCReceiverMailbox::Mail mail = mailbox_.takeMail();
    for (const OSCReceiverMailbox::StatusReport& report : mail.reports) {
        // Without this check, a late report of an earlier binding could overwrite the present
        // status.
        if (report.generation == generation_) {
            setStatus(report.status, report.listening);
        }
    }
    for (const OSCReceiverMailbox::Batch& batch : mail.batches) {
        deliver(batch);
    }
}

void OSCReceiver::deliver(const OSCReceiverMailbox::Batch& batch) {
    for (const OSCDelivery& delivery : batch.deliveries) {
        OSCCommandOutcome outcome;
        // Without a command or a handler the refusal stays empty, and the message is still logged
        // if it carries a record.
        if (delivery.command && onCommand_) {
            outcome = onCommand_(*delivery.command);
        }
        if (delivery.record) {
            log_.record(delivery.record->source, delivery.record->address, delivery.record->args,
                        delivery.record->matched, outcome.refusal);
        }
    }
    // Each batch is reported back once all its commands have run; the answer is the number of
    // datagrams dropped, with zero meaning nothing to report.
    if (const std::uint64_t dropped = mailbox_.delivered(batch)) {
        reportDropped(dropped);
    }
}

// The burst is over once the main thread has caught up: one line for what it cost, and no
// more than one a second while bursts follow each other.
void OSCReceiver::reportDropped(std::uint64_t dropped) {
    droppedUnreported_ += dropped;
    if (dropReport_.isActive()) {
        return;  // the report waiting counts these too
    }
    // An unstarted timer counts as a full interval, so the first report is written at once. With
    // an interval of 1000 ms and a report 300 ms ago, the next waits 700 ms.
    const qint64 sinceLast = lastDropReport_.isValid() ? lastDropReport_.elapsed() : kDropReportIntervalMs;
    if (sinceLast >= kDropReportIntervalMs) {
        writeDropReport();
    } else {
        dropReport_.start(static_cast<int>(kDropReportIntervalMs - sinceLast));
    }
}

void OSCReceiver::writeDropReport() {
    // Restarted with each report, so the next interval counts from this one.
    lastDropReport_.start();
    orvelo::log::warning("OSC-RX", orvelo::log::format("dropped %llu datagrams while commands were waiting for the "
                                                       "main thread",
                                                       static_cast<unsigned long long>(droppedUnreported_)));
    droppedUnreported_ = 0;
}
