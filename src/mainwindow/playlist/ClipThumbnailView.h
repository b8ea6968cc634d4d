#pragma once

// The picture of a row beside its information: a frame of the clip (a still's own image),
// made off the main thread and kept for the whole run by file path and file-information
// version; the waveform symbol for an audio file, the globe for a web row, a spinner while
// the picture is made, and a warning symbol when there is none.

#include "model/PlaylistItem.h"

#include <QImage>
#include <QSize>
#include <QWidget>

class QTimer;

namespace orvelo {

class ClipThumbnailView final : public QWidget {
    Q_OBJECT
public:
    // The largest picture kept, and the time a movie's picture is taken at.
    static constexpr QSize kPictureSize{400, 224};
    static double grabSeconds(double durationSeconds);
    // Where the picture of the row is kept: its file path, "|" and its file-information version.
    static QString cacheKey(const PlaylistItem& item);

    explicit ClipThumbnailView(const PlaylistItem& item, QWidget* parent = nullptr);
    QSize sizeHint() const override;

    // The picture shown; null while a symbol or the spinner shows instead.
    const QImage& image() const { return image_; }
    bool failed() const { return failed_; }
    // A picture is being made for this view.
    bool isLoading() const { return loading_; }

    // Hands the finished picture (null: none could be made) to the view. Main thread.
    void takePicture(const QImage& picture);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void load(const PlaylistItem& item);
    void paintContent(QPainter& painter, const QRectF& frame);

    bool isAudio_ = false;
    bool isWeb_ = false;
    bool loading_ = false;
    bool failed_ = false;
    QImage image_;
    QTimer* spin_ = nullptr;
    int spinStep_ = 0;
};

}  // namespace orvelo
