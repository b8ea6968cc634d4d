/*
 * Paints a small card with a frame of the clip, a symbol or a spinner, and keeps the pictures that
 * several views can share. The constructor calls load, which settles at once or asks
 * ThumbnailStore and starts the spinner. The store grabs the frame on its worker, queues the
 * result to the main thread, keeps it and hands it to the waiting views through takePicture. The
 * kept pictures and waiting lists are touched on the main thread alone, so they need no lock.
 */
#include "mainwindow/playlist/ClipThumbnailView.h"

#include "mainwindow/playlist/RowLayout.h"
#include "player/ClipFrameGrab.h"
#include "ui/symbols/SymbolPainter.h"

#include <QCache>
#include <QHash>
#include <QList>
#include <QMetaObject>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QThreadPool>
#include <QTimer>

namespace orvelo {

namespace {

constexpr QSize kFrameSize(185, 104);
constexpr double kThumbnailCornerRadius = 6;
constexpr double kLongMovieSeconds = 4.5;
constexpr double kMovieGrabSeconds = 4.0;
// Twelve steps of 80 ms make one turn in 960 ms.
constexpr std::chrono::milliseconds kSpinInterval{80};
constexpr int kSpinSteps = 12;
const QColor kTeal(48, 176, 199);

// The pictures made so far, for the whole run, and the views waiting for one. Pictures are
// made one at a time on a worker of its own, so that a file that stops answering holds up
// only the thumbnails. It is never destroyed: a picture may still be on its way at exit.
class ThumbnailStore {
public:
    // The cache owns the picture and may delete it at a later insert, so the caller copies it at
    // once.
    const QImage* find(const QString& key) const { return pictures_.object(key); }

    void request(const QString& key, const PlaylistItem& item, ClipThumbnailView* view) {
        auto waiting = waiting_.find(key);
        // A grab for this key is already under way; its result will serve this view too.
        if (waiting != waiting_.end()) {
            waiting->append(view);
            return;
        }
        waiting_.insert(key, {view});
        // A still comes from the engine too: upright, shrunk while decoding, refused above
        // its pixel limit from its header, every read under the engine's deadline.
        workers_.start(
            [this, key, path = item.filePath(), seconds = ClipThumbnailView::grabSeconds(item.fileInfo.duration)] {
                // Runs on the worker, so it uses the copied path and time and touches neither the
                // item nor the view.
                const QImage picture = grabClipFrame(path, seconds, ClipThumbnailView::kPictureSize);
                QMetaObject::invokeMethod(
                    &mainThread_, [this, key, picture] { deliver(key, picture); }, Qt::QueuedConnection);
            });
    }

private:
    // A failed grab is not kept, so a view built later tries again. A view destroyed while waiting
    // has become a null pointer and is passed over.
    void deliver(const QString& key, const QImage& picture) {
        if (!picture.isNull()) pictures_.insert(key, new QImage(picture));
        for (const QPointer<ClipThumbnailView>& view : waiting_.take(key)) {
            if (view) view->takePicture(picture);
        }
    }

    ThumbnailStore() { workers_.setMaxThreadCount(1); }
    friend ThumbnailStore& thumbnailStore();

    // Pictures go in at cost 1 under QCache's default limit of 100; beyond that the least recently
    // used one is dropped and must be grabbed again.
    QCache<QString, QImage> pictures_;
    QHash<QString, QList<QPointer<ClipThumbnailView>>> waiting_;
    QThreadPool workers_;
    // Lives in the thread that first asks for the store, the main thread as load runs in a
    // widget's constructor. Calls queued to it therefore run there.
    QObject mainThread_;
};

ThumbnailStore& thumbnailStore() {
    static ThumbnailStore* store = new ThumbnailStore;
    return *store;
}

}  // namespace

// A 10-second movie is grabbed at 4.0, which leaves at least half a second after the frame; one of
// exactly 4.5 seconds, or shorter, at 0.0.
double ClipThumbnailView::grabSeconds(double durationSeconds) {
    return durationSeconds > kLongMovieSeconds ? kMovieGrabSeconds : 0.0;
}

QString ClipThumbnailView::cacheKey(const PlaylistItem& item) {
    return item.filePath() + QLatin1Char('|') + item.fileInfoVersion;
}

ClipThumbnailView::ClipThumbnailView(const PlaylistItem& item, QWidget* parent)
    : QWidget(parent), isAudio_(item.isAudioItem()), isWeb_(item.kind == PlaylistItemKind::web),
      spin_(new QTimer(this)) {
    setFixedSize(kFrameSize);
    spin_->setInterval(kSpinInterval);
    connect(spin_, &QTimer::timeout, this, [this] {
        spinStep_ = (spinStep_ + 1) % kSpinSteps;
        update();
    });
    // Comes last because it may start the timer set up above.
    load(item);
}

QSize ClipThumbnailView::sizeHint() const { return kFrameSize; }

void ClipThumbnailView::load(const PlaylistItem& item) {
    // Neither flag is an error: paintContent picks the symbol from them.
    if (isAudio_ || isWeb_) return;
    // A file that is not there, or that its probe found unplayable, has no picture to grab.
    if (!item.isAvailable() || !item.fileInfo.problem.isEmpty()) {
        failed_ = true;
        return;
    }
    const QString key = cacheKey(item);
    if (const QImage* kept = thumbnailStore().find(key)) {
        image_ = *kept;
        return;
    }
    loading_ = true;
    spin_->start();
    thumbnailStore().request(key, item, this);
}

void ClipThumbnailView::takePicture(const QImage& picture) {
    loading_ = false;
    spin_->stop();
    image_ = picture;
    failed_ = picture.isNull();
    update();
}

void ClipThumbnailView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The half-pixel inset centres the 1-wide outline on whole pixels: a width of 185 runs from
    // 0.5 to 184.5.
    const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath card;
    card.addRoundedRect(frame, kThumbnailCornerRadius, kThumbnailCornerRadius);
    painter.fillPath(card, QColor(0, 0, 0, 102));
    // Saved so that neither the clip nor the spinner's turning reaches the outline drawn
    // afterwards.
    painter.save();
    painter.setClipPath(card);
    paintContent(painter, frame);
    painter.restore();
    QColor outline = rowcolor::secondary();
    outline.setAlphaF(0.25f);
    painter.setPen(QPen(outline, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(card);
}

void ClipThumbnailView::paintContent(QPainter& painter, const QRectF& frame) {
    const auto symbol = [&](QStringView name, double side, const QColor& color) {
        paintSymbol(painter, name, QRectF(frame.center() - QPointF(side / 2, side / 2), QSizeF(side, side)), color);
    };
    if (!image_.isNull()) {
        // The picture is fitted whole: a square one in the 184 by 103 frame becomes 103 by 103,
        // with 40.5 of dark card on either side.
        const QSizeF shown = QSizeF(image_.size()).scaled(frame.size(), Qt::KeepAspectRatio);
        painter.drawImage(QRectF(frame.center() - QPointF(shown.width() / 2, shown.height() / 2), shown), image_);
    } else if (isAudio_) {
        QColor teal = kTeal;
        teal.setAlphaF(0.8f);
        symbol(u"waveform", 26, teal);
    } else if (isWeb_) {
        symbol(u"globe", 26, rowcolor::secondary());
    } else if (!failed_) {
        // A small spinner: twelve spokes, the brightest one turning.
        painter.translate(frame.center());
        for (int spoke = 0; spoke < kSpinSteps; ++spoke) {
            QColor color = rowcolor::secondary();
            // Opacity climbs from 0.2 to about 0.93 around the ring. At step 0 spoke 11 is
            // brightest, at step 1 spoke 0. Adding kSpinSteps keeps the remainder from going
            // negative.
            color.setAlphaF(float(0.2 + 0.8 * ((spoke + kSpinSteps - spinStep_) % kSpinSteps) / kSpinSteps));
            painter.setPen(QPen(color, 1.5, Qt::SolidLine, Qt::RoundCap));
            painter.drawLine(QPointF(0, -4), QPointF(0, -8));
            painter.rotate(360.0 / kSpinSteps);
        }
    } else {
        symbol(u"photo.badge.exclamationmark", 22, rowcolor::secondary());
    }
}

}  // namespace orvelo
