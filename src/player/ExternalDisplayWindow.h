#pragma once

// The programme window on the external display: frameless, above every other window,
// covering its screen, black where there is no picture. It paints the newest picture its
// presenter rendered, or a still over it. Over the picture the pointer disappears when
// the operator asked for that (zk_set_hide_cursor_on_external) and this application is
// active; while another is active the pointer is pushed back onto the main screen, which
// only X11 lets an application do.
//
// The design's ExtProgramView; here one widget that is both the window and its view.

#include <QImage>
#include <QWidget>

class QScreen;

namespace orvelo::player {

class ExternalDisplayWindow final : public QWidget {
    Q_OBJECT

public:
    // Placed on `screen` and shown; main thread.
    explicit ExternalDisplayWindow(QScreen* screen);

    // The screen's size in pixels.
    QSize nativePixelSize() const;

    void showPicture(const QImage& picture);
    // Removes the picture: black until the next one.
    void clearPicture();
    // A null image shows black.
    void showStill(const QImage& still);
    void hideStill();
    bool isStillShown() const { return stillShown_; }

    // The pointer is over the programme picture (or has left it).
    void updateForOverProgram(bool over);

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    // Warps the pointer to the nearest point inside the main screen, 2 pixels from its
    // left and top edges and 3 from its right and bottom; nothing when this window is on
    // the main screen or the platform does not let applications move the pointer.
    void fencePointerOffProgramDisplay();

    QImage picture_;
    QImage still_;
    bool stillShown_ = false;
};

}  // namespace orvelo::player
