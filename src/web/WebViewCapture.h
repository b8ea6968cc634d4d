#pragma once

// Takes a web page view's newest picture for the snapshot loop without making the main thread
// wait: the loop asks, and the picture is delivered later on the main thread. Where Qt Quick
// draws the page in software, the view paints the page into its window's picture in memory
// anyway, and the main thread copies the view's part of it; elsewhere (a page composited on
// the graphics card) the view draws itself once more. Either way it copies into one of a few
// pictures kept for the purpose, which the capture's own thread makes: a large picture new to
// the process costs far more to make than to fill.

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QThread>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

namespace orvelo {

class ThreadHandOff;

class WebViewCapture {
public:
    // A null picture when the view gave none, or was gone before its picture was ready.
    using Done = std::function<void(QImage picture)>;

    WebViewCapture();
    // Waits for the picture being made; pictures not yet delivered are dropped.
    ~WebViewCapture();
    WebViewCapture(const WebViewCapture&) = delete;
    WebViewCapture& operator=(const WebViewCapture&) = delete;

    // Main thread: returns at once; `done` runs later on the main thread, exactly once
    // unless the capture is destroyed first.
    void request(QWidget& view, Done done);
    // Main thread: has the pictures for the view's present size made ahead of its first
    // request, so that the first snapshots cost no more than later ones.
    void prepare(QWidget& view);

private:
    // Main thread: copies the view's picture into a kept picture of `size` and `format`,
    // once there is a free one.
    void copyWhenReady(QPointer<QWidget> view, QSize size, QImage::Format format, Done done);
    QImage* freePicture(QSize size, QImage::Format format);
    // Makes one picture on the capture's thread, keeps it on the main thread, then runs `then`.
    void makePicture(QSize size, QImage::Format format, std::function<void()> then);

    // Kept for the view's current size; in use while another holds a copy.
    std::vector<QImage> pictures_;

    QThread* thread_ = nullptr;
    std::unique_ptr<QObject> threadAnchor_;
    // Lives on the capture's thread.
    std::unique_ptr<ThreadHandOff> toWorker_;
    // Lives on the main thread.
    std::unique_ptr<ThreadHandOff> toMain_;
};

}  // namespace orvelo
