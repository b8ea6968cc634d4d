#include "web/WebViewCapture.h"

#include <QBackingStore>
#include <QQuickWidget>
#include <QQuickWindow>
#include <QWindow>

#include <cstring>
#include <utility>

#include "core/OwnThread.h"
#include "core/ThreadHandOff.h"

namespace orvelo {

namespace {

constexpr char kCaptureThreadName[] = "orvelo.web.snap";
// One picture with the snapshot in flight, one with the pusher, one spare.
constexpr std::size_t kKeptPictures = 3;

// Whether the web engine's view draws the page with Qt Quick in software: then it paints the
// page into its window's picture like any widget.
bool drawnInSoftware(QWidget& view) {
    const auto* page = view.findChild<QQuickWidget*>();
    return page != nullptr && page->quickWindow() != nullptr &&
           page->quickWindow()->rendererInterface()->graphicsApi() == QSGRendererInterface::Software;
}

// The picture in memory that the view's window is painted into; null when it has none.
const QImage* windowPicture(QWidget& view) {
    QBackingStore* store = view.isWindow() ? view.backingStore() : nullptr;
    QPaintDevice* device = store != nullptr ? store->paintDevice() : nullptr;
    if (device == nullptr || device->devType() != QInternal::Image) return nullptr;
    return static_cast<const QImage*>(device);
}

// The window's picture when it holds the page: the page is drawn in software and the window
// is exposed, so it is painted at all. Null otherwise.
const QImage* paintedPicture(QWidget& view) {
    const QWindow* window = view.windowHandle();
    if (window == nullptr || !window->isExposed() || !drawnInSoftware(view)) return nullptr;
    return windowPicture(view);
}

QSize pixelSize(const QWidget& view) { return view.size() * view.devicePixelRatioF(); }

// Copies the top-left `into.size()` part of `from`, which has the same format and is no
// smaller.
void copyPart(const QImage& from, QImage& into) {
    const std::size_t rowBytes = std::size_t(into.bytesPerLine());
    for (int row = 0; row < into.height(); ++row) std::memcpy(into.scanLine(row), from.constScanLine(row), rowBytes);
}

bool windowPainted(QWidget& view) {
    const QImage* picture = windowPicture(view);
    return picture != nullptr && !picture->isNull();
}

// The window's own format, so that its picture is copied as it is.
QImage::Format pictureFormat(QWidget& view) {
    return windowPainted(view) ? windowPicture(view)->format() : QImage::Format_ARGB32_Premultiplied;
}

}  // namespace

WebViewCapture::WebViewCapture() : toMain_(std::make_unique<ThreadHandOff>()) {
    startOwnThread(thread_, threadAnchor_, kCaptureThreadName,
                   [this] { toWorker_ = std::make_unique<ThreadHandOff>(); });
}

WebViewCapture::~WebViewCapture() {
    endOwnThread(thread_, threadAnchor_, *toWorker_, [this] { toWorker_.reset(); });
}

void WebViewCapture::request(QWidget& view, Done done) {
    copyWhenReady(&view, pixelSize(view), pictureFormat(view), std::move(done));
}

void WebViewCapture::prepare(QWidget& view) {
    const QSize size = pixelSize(view);
    // Before its first paint the window's format is not known yet.
    if (size.isEmpty() || !windowPainted(view)) return;
    const QImage::Format format = pictureFormat(view);
    freePicture(size, format);
    for (std::size_t kept = pictures_.size(); kept < kKeptPictures; ++kept) makePicture(size, format, [] {});
}

void WebViewCapture::makePicture(QSize size, QImage::Format format, std::function<void()> then) {
    // Made and touched throughout on the capture's thread, then filled on the main thread.
    toWorker_->post([this, size, format, then = std::move(then)]() mutable {
        QImage made(size, format);
        made.fill(Qt::black);
        toMain_->post([this, made = std::move(made), then = std::move(then)]() mutable {
            // A picture for a size the view no longer has is let go.
            if (!pictures_.empty() && pictures_.front().size() != made.size()) pictures_.clear();
            if (pictures_.size() >= kKeptPictures) pictures_.erase(pictures_.begin());
            pictures_.push_back(std::move(made));
            then();
        });
    });
}

QImage* WebViewCapture::freePicture(QSize size, QImage::Format format) {
    std::erase_if(pictures_, [&](const QImage& kept) { return kept.size() != size || kept.format() != format; });
    for (QImage& kept : pictures_)
        if (kept.isDetached()) return &kept;
    return nullptr;
}

void WebViewCapture::copyWhenReady(QPointer<QWidget> view, QSize size, QImage::Format format, Done done) {
    if (!view || size.isEmpty()) {
        toMain_->post([done = std::move(done)] { done(QImage()); });
        return;
    }
    QImage* picture = freePicture(size, format);
    if (picture == nullptr) {
        makePicture(size, format, [this, view, size, format, done = std::move(done)]() mutable {
            copyWhenReady(view, size, format, std::move(done));
        });
        return;
    }
    const QImage* painted = paintedPicture(*view);
    if (painted != nullptr && painted->format() == format && painted->width() >= size.width() &&
        painted->height() >= size.height()) {
        copyPart(*painted, *picture);
    } else {
        picture->setDevicePixelRatio(view->devicePixelRatioF());
        view->render(picture);
    }
    toMain_->post([copy = *picture, done = std::move(done)] { done(copy); });
}

}  // namespace orvelo
