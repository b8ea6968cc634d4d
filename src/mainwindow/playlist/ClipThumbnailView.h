#pragma once

// The picture of a row beside its information: a frame of the clip, the web symbol for a
// web row.

#include "model/PlaylistItem.h"

#include <QWidget>

namespace orvelo {

// Not built yet: draws the row's kind symbol on a dark card in place of a frame from the file.
class ClipThumbnailView final : public QWidget {
    Q_OBJECT
public:
    explicit ClipThumbnailView(const PlaylistItem& item, QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString symbol_;
};

}  // namespace orvelo
