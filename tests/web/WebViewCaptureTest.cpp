// A view's picture taken for the snapshot loop: asked for on the main thread, delivered there
// later, showing what the view shows now, at the view's present size, whether the view is
// painted in software by Qt Quick (read from the window's picture) or draws itself again.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QQuickWidget>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>

#include <functional>
#include <memory>
#include <optional>

#include "web/WebViewCapture.h"

namespace orvelo {
namespace {

using namespace std::chrono_literals;

bool turnUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit = 10s) {
    QDeadlineTimer deadline(limit);
    while (!condition()) {
        if (deadline.hasExpired()) return false;
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// A top-level window filled with one colour, drawn by Qt Quick or by the widget itself.
class ColouredView {
public:
    explicit ColouredView(bool quick) {
        if (quick) {
            quick_ = new QQuickWidget(&window_);
            auto* layout = new QVBoxLayout(&window_);
            layout->setContentsMargins(0, 0, 0, 0);
            layout->addWidget(quick_);
        } else {
            window_.setAutoFillBackground(true);
        }
        window_.resize(320, 180);
        window_.show();
    }
    void setColour(QColor colour) {
        if (quick_ != nullptr) {
            quick_->setClearColor(colour);
            quick_->quickWindow()->update();
        } else {
            QPalette palette = window_.palette();
            palette.setColor(QPalette::Window, colour);
            window_.setPalette(palette);
        }
        window_.update();
    }
    QWidget& widget() { return window_; }

private:
    QWidget window_;
    QQuickWidget* quick_ = nullptr;
};

// The picture `capture` delivers for `view`; none when it never came. Fails when it came
// before request() returned.
std::optional<QImage> captured(WebViewCapture& capture, QWidget& view) {
    std::optional<QImage> picture;
    bool returned = false;
    bool early = false;
    capture.request(view, [&](QImage delivered) {
        early = !returned;
        picture = std::move(delivered);
    });
    returned = true;
    if (!turnUntil([&] { return picture.has_value(); })) return std::nullopt;
    EXPECT_FALSE(early) << "the picture was delivered inside the request";
    return picture;
}

QRgb centre(const QImage& picture) { return picture.pixel(picture.width() / 2, picture.height() / 2) | 0xff000000; }

TEST(WebViewCapture, DeliversWhatTheViewShowsNowAtItsPresentSize) {
    for (const bool quick : {true, false}) {
        SCOPED_TRACE(quick ? "drawn by Qt Quick" : "drawn by the widget");
        ColouredView view(quick);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.widget().windowHandle()));
        WebViewCapture capture;
        capture.prepare(view.widget());
        for (const QColor colour : {QColor(255, 0, 0), QColor(0, 0, 255)}) {
            view.setColour(colour);
            std::optional<QImage> picture;
            // Drawn by the window's next paint.
            ASSERT_TRUE(turnUntil([&] {
                picture = captured(capture, view.widget());
                return picture && !picture->isNull() && centre(*picture) == colour.rgb();
            }));
            EXPECT_EQ(picture->size(), view.widget().size() * view.widget().devicePixelRatioF());
        }
        view.widget().resize(200, 100);
        std::optional<QImage> resized;
        ASSERT_TRUE(turnUntil([&] {
            resized = captured(capture, view.widget());
            return resized && resized->size() == QSize(200, 100) * view.widget().devicePixelRatioF();
        }));
        EXPECT_EQ(centre(*resized), QColor(0, 0, 255).rgb());
    }
}

TEST(WebViewCapture, AViewGoneBeforeItsPictureIsMadeGivesNone) {
    WebViewCapture capture;
    auto view = std::make_unique<ColouredView>(true);
    std::optional<QImage> picture;
    // No picture of this size is kept yet: one is made first, on the capture's thread.
    capture.request(view->widget(), [&](QImage delivered) { picture = std::move(delivered); });
    view.reset();
    ASSERT_TRUE(turnUntil([&] { return picture.has_value(); }));
    EXPECT_TRUE(picture->isNull());
}

}  // namespace
}  // namespace orvelo
