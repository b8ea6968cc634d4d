#include "mainwindow/transport/TranscodeBadgeMonitor.h"

#include <QCoreApplication>
#include <QMouseEvent>

#include "tools/transcode/TranscodeManager.h"

namespace orvelo {

TranscodeBadgeMonitor::TranscodeBadgeMonitor(TranscodeManager& transcode, QObject* parent)
    : QObject(parent), transcode_(transcode) {
    QCoreApplication::instance()->installEventFilter(this);
}

TranscodeBadgeMonitor::~TranscodeBadgeMonitor() { QCoreApplication::instance()->removeEventFilter(this); }

bool TranscodeBadgeMonitor::eventFilter(QObject* /*watched*/, QEvent* event) {
    const bool leftClick =
        event->type() == QEvent::MouseButtonPress && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton;
    // Queued: the clear empties the completed set, whose observer then removes this monitor,
    // which must not happen inside its own filter.
    if (leftClick || event->type() == QEvent::KeyPress) {
        QMetaObject::invokeMethod(&transcode_, &TranscodeManager::clearCompletedBadges, Qt::QueuedConnection);
    }
    return false;
}

}  // namespace orvelo
