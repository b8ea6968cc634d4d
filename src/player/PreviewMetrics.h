#pragma once

// The main window's handle on the preview view currently shown, through which it reads
// the preview's measured frame rate and smoothness. Main thread.

#include <QObject>
#include <QPointer>

#include "player/AJAFramePreviewNSView.h"

namespace orvelo {

class PreviewMetrics : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    AJAFramePreviewNSView* source() const { return source_; }
    void setSource(AJAFramePreviewNSView* view) { source_ = view; }

private:
    QPointer<AJAFramePreviewNSView> source_;
};

}  // namespace orvelo
