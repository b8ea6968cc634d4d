#pragma once

// Hosts the preview view in the main window and drives it: its coordinator runs a
// per-view display refresh and, at each refresh, drains the player's preview frames
// and shows the one the pacer picks. Main thread; the refreshes run on their own thread.

#include <QVariant>
#include <QWidget>

#include <memory>

#include "player/AJAFramePreviewNSView.h"
#include "player/PreviewFrameSource.h"
#include "player/PreviewMetrics.h"
#include "player/PreviewRefreshSource.h"

namespace orvelo {

class AJAFramePreviewView : public QWidget {
    Q_OBJECT
public:
    class Coordinator;

    // `sourceID` identifies what is shown (the current playlist row). Without a refresh
    // source, refreshes follow the screen's refresh rate.
    AJAFramePreviewView(PreviewMetrics& metrics, std::shared_ptr<PreviewFrameSource> videoPlayer,
                        const QVariant& sourceID, QWidget* parent = nullptr,
                        std::unique_ptr<PreviewRefreshSource> refreshSource = nullptr);
    // Stops the refreshes before the view goes.
    ~AJAFramePreviewView() override;

    // Called whenever the hosting window re-evaluates the preview. A new source restarts
    // the frame-rate measurement and the cadence, not the queued frames.
    void updateNSView(std::shared_ptr<PreviewFrameSource> videoPlayer, double contentFPS, const QVariant& sourceID);

    AJAFramePreviewNSView* previewView() const { return view_; }

private:
    AJAFramePreviewNSView* view_;
    std::unique_ptr<Coordinator> coordinator_;
    QVariant lastSourceID_;
};

}  // namespace orvelo
