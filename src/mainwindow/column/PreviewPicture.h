#pragma once

// The programme picture of the preview column: a black 16:9 plate fitted into the space,
// with the preview view on it while there is a current row, and "No clip loaded" without.

#include "mainwindow/column/PreviewColumnServices.h"

#include <QWidget>

namespace orvelo {

class AJAFramePreviewView;

class PreviewPicture final : public QWidget {
    Q_OBJECT
public:
    explicit PreviewPicture(const PreviewColumnServices& services, QWidget* parent = nullptr);

    // Null without a current row.
    AJAFramePreviewView* previewView() const { return preview_; }
    // The 16:9 rectangle fitted into the widget.
    QRect plateRect() const;

    // Follows the current row: the view is made for the first row, told of each next one,
    // and removed without one.
    void refresh();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void placePreview();

    PreviewColumnServices services_;
    AJAFramePreviewView* preview_ = nullptr;
};

}  // namespace orvelo
