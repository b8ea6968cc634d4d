/*
 * Lays the preview view out edge to edge in a widget and passes player, content rate and source
 * changes on to the coordinator, which is given the view, player and refresh source once, in the
 * constructor.
 */
#include "player/AJAFramePreviewView.h"

#include <QVBoxLayout>

#include "player/AJAFramePreviewCoordinator.h"
#include "player/ScreenRefreshSource.h"

namespace orvelo {

AJAFramePreviewView::AJAFramePreviewView(PreviewMetrics& metrics, std::shared_ptr<PreviewFrameSource> videoPlayer,
                                         const QVariant& sourceID, QWidget* parent,
                                         std::unique_ptr<PreviewRefreshSource> refreshSource)
    : QWidget(parent), view_(new AJAFramePreviewNSView(this)), coordinator_(std::make_unique<Coordinator>()),
      lastSourceID_(sourceID) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view_);
    if (!refreshSource) {
        refreshSource = std::make_unique<ScreenRefreshSource>(ScreenRefreshSource::refreshRateOf(screen()));
    }
    coordinator_->setupFrameUpdates(view_, std::move(videoPlayer), std::move(refreshSource));
    metrics.setSource(view_);
}

// view_ is a child widget, deleted only in QWidget's destructor after this body, so the
// coordinator goes while its view still exists.
AJAFramePreviewView::~AJAFramePreviewView() { coordinator_.reset(); }

void AJAFramePreviewView::updateNSView(std::shared_ptr<PreviewFrameSource> videoPlayer, double contentFPS,
                                       const QVariant& sourceID) {
    coordinator_->setVideoPlayer(std::move(videoPlayer));
    coordinator_->setContentFPS(contentFPS);
    // lastSourceID_ starts as the constructor's ID, so a first update with that same ID resets
    // nothing.
    if (lastSourceID_ != sourceID) {
        view_->restartFrameTiming();
        coordinator_->requestCadenceReset();
        lastSourceID_ = sourceID;
    }
}

}  // namespace orvelo
