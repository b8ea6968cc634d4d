/*
 * Fits a 16:9 plate into the widget and keeps a preview view on it for the playlist's current row.
 * Playlist signals lead to refresh, which creates, updates or deletes that view; a resize only
 * moves it. The pointer to the view doubles as the state: while it is null, painting adds the
 * notice text and placement does nothing. Painting and placement both take their rectangle from
 * plateRect, so the view covers the black plate exactly.
 */
#include "mainwindow/column/PreviewPicture.h"

#include "mainwindow/column/ColumnPainting.h"
#include "mainwindow/column/PreviewColumnLayout.h"
#include "model/PlaylistManager.h"
#include "player/AJAFramePreviewView.h"
#include "player/VideoPlayer.h"
#include "ui/Tone.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace orvelo {

PreviewPicture::PreviewPicture(const PreviewColumnServices& services, QWidget* parent)
    : QWidget(parent), services_(services) {
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setMinimumSize(0, 0);
    followInterfaceScale(this);
    connect(&services_.playlist, &PlaylistManager::currentIndexChanged, this, &PreviewPicture::refresh);
    connect(&services_.playlist, &PlaylistManager::itemsChanged, this, &PreviewPicture::refresh);
    refresh();
}

QRect PreviewPicture::plateRect() const {
    // The narrower of the two widths wins: 800 x 360 allows 640 by height, giving a 640 x 360
    // plate at x = 80, while 400 x 360 is limited by width to 400 x 225.
    const double widthForHeight = height() * 16.0 / 9.0;
    const double plateWidth = std::min(double(width()), widthForHeight);
    const double plateHeight = plateWidth * 9.0 / 16.0;
    return QRectF((width() - plateWidth) / 2, (height() - plateHeight) / 2, plateWidth, plateHeight).toRect();
}

void PreviewPicture::refresh() {
    const std::optional<PlaylistItem> current = services_.playlist.currentItem();
    if (!current) {
        delete preview_;
        // The pointer must be cleared with the deletion, because placePreview and paintEvent test
        // it before using the view or leaving out the notice.
        preview_ = nullptr;
        update();
        return;
    }
    const QVariant sourceID = current->id;
    if (preview_ == nullptr) {
        preview_ =
            new AJAFramePreviewView(services_.previewMetrics, services_.player.previewFrameSource(), sourceID, this);
        preview_->setFocusPolicy(Qt::NoFocus);
        // A view made after the widget got its size would see no resize event, so it is placed
        // here before it is shown.
        placePreview();
        preview_->show();
    }
    // This also runs for a view just created, since its constructor was not given the frame rate.
    preview_->updateNSView(services_.player.previewFrameSource(), current->fileInfo.frameRate, sourceID);
    update();
}

void PreviewPicture::placePreview() {
    if (preview_ == nullptr) return;
    const QRect plate = plateRect();
    preview_->setGeometry(plate);
    // A mask is in the view's own coordinates, so the path starts at 0, 0 and not at the plate's
    // position. It is rebuilt at each placement because it depends on the plate's size.
    QPainterPath rounded;
    rounded.addRoundedRect(QRectF(0, 0, plate.width(), plate.height()), kPreviewCornerRadius, kPreviewCornerRadius);
    preview_->setMask(QRegion(rounded.toFillPolygon().toPolygon()));
}

void PreviewPicture::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placePreview();
}

void PreviewPicture::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRect plate = plateRect();
    paintRoundedFill(painter, QRectF(plate), kPreviewCornerRadius, Qt::black);
    if (preview_ != nullptr) return;
    painter.setFont(columnFont(this, TextStyle::headline));
    painter.setPen(toneColor(Tone::gray));
    painter.drawText(plate, Qt::AlignCenter, QStringLiteral("No clip loaded"));
}

}  // namespace orvelo
