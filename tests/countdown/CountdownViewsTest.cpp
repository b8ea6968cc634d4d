// The countdown's widgets on the offscreen platform: the picture follows the engine unless
// given a preview state, the full-screen hint fades six seconds after each showing, and the
// preview shows its sample (never the engine's state), rebuilt on every settings change.
#include "core/UserDefaults.h"
#include "countdown/CountdownDisplayView.h"
#include "countdown/CountdownEngine.h"
#include "countdown/CountdownFloatingWindowController.h"
#include "countdown/CountdownFullScreenView.h"
#include "countdown/CountdownLayout.h"
#include "countdown/CountdownPreviewWindowController.h"
#include "countdown/CountdownPreviewWindowView.h"
#include "settings/AppSettings.h"

#include "ManualTime.h"

#include "../settings/SettingsTestStore.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QSlider>
#include <QTest>
#include <QVariantAnimation>

namespace orvelo {
namespace {

using namespace std::chrono_literals;

// Renders the countdown widgets and checks them through their state accessors, their geometry and
// the colours in grabbed images. The engine is fed by hand with publish(), as frames left and a
// frame rate, and the widgets are asked what they show afterwards. Each test gets its own settings
// store, and timed behaviour is driven by the manual clock, except for the fade, whose animation
// is moved by setting its current time. Window controllers are tested for reuse of their window
// and for the frame they restore.
class CountdownViews : public testing::Test {
protected:
    test::ManualTime time;
    test::SettingsTestStore fixture;
    AppSettings settings{fixture.store()};
    CountdownEngine engine{settings};
};

// How many pixels of the picture are (nearly) the colour.
int pixelsOf(const QImage& image, const QColor& color) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            // Each channel may differ by at most 3, so black also counts a pixel of 3,3,3 but not
            // one of 4,0,0. Blended edge pixels of the text mostly fall outside this, which is why
            // the tests ask for minimum counts rather than exact ones.
            if (std::abs(pixel.red() - color.red()) < 4 && std::abs(pixel.green() - color.green()) < 4 &&
                std::abs(pixel.blue() - color.blue()) < 4)
                ++count;
        }
    return count;
}

TEST_F(CountdownViews, ThePictureDrawsTheEnginesStateUnlessGivenAPreview) {
    settings.countdownFormat.set(QStringLiteral("hhmmss"));
    CountdownDisplayView view(engine);
    view.resize(420, 180);
    QImage picture = view.grab().toImage();
    // The size is taken from the image, not the widget, because a grab can have more pixels than
    // the widget on a scaled screen. Over half black means the background fills the view.
    EXPECT_GT(pixelsOf(picture, Qt::black), picture.width() * picture.height() / 2);
    EXPECT_GT(pixelsOf(picture, countdownIdleDigitsColor()), 50) << "the grey idle digits";

    settings.countdownT1Enabled.set(true);
    settings.countdownT1Seconds.set(15);
    settings.countdownT1Color.set(QStringLiteral("orange"));
    // 250 frames at 25 per second leave 10 seconds, shown as 00:00:10. That is under the 15 second
    // T1 threshold, so the digits turn orange.
    engine.publish(true, true, 250, 25, {}, {}, std::nullopt, std::nullopt);
    EXPECT_EQ(view.shownState().formatted, QStringLiteral("00:00:10"));
    picture = view.grab().toImage();
    EXPECT_GT(pixelsOf(picture, countdownColorValue(CountdownColor::orange)), 50);

    CountdownState preview;
    preview.hasClip = true;
    preview.formatted = QStringLiteral("99");
    preview.colorName = CountdownColor::blue;
    view.setPreviewState(preview);
    // This leaves 5 seconds, which would still be orange if the engine's state came through. The
    // count of zero orange pixels below therefore shows that the preview state wins over a later
    // publish.
    engine.publish(true, true, 125, 25, {}, {}, std::nullopt, std::nullopt);
    EXPECT_EQ(view.shownState().formatted, QStringLiteral("99"));
    picture = view.grab().toImage();
    EXPECT_GT(pixelsOf(picture, countdownColorValue(CountdownColor::blue)), 50);
    EXPECT_EQ(pixelsOf(picture, countdownColorValue(CountdownColor::orange)), 0);
}

TEST_F(CountdownViews, TheFullScreenHintFadesSixSecondsAfterEachShowing) {
    CountdownFullScreenView view(engine);
    view.resize(1280, 720);
    view.show();
    ASSERT_TRUE(view.showHint());
    EXPECT_TRUE(view.hint()->isVisible());
    // QRect::bottom() is the last row inside the rectangle, one less than top plus height, hence
    // the + 1. The hint ends 28 pixels above the lower edge, at 692 of 720.
    EXPECT_EQ(view.hint()->geometry().bottom() + 1, 720 - 28);
    // One pixel of tolerance covers the rounding when a whole-pixel width is centred.
    EXPECT_NEAR(view.hint()->geometry().center().x(), 640, 1);

    // Stops one millisecond short of six seconds, so the two checks pin the moment exactly.
    time.advance(5999ms);
    EXPECT_TRUE(view.showHint());
    time.advance(1ms);
    EXPECT_FALSE(view.showHint());
    auto* fade = view.findChild<QVariantAnimation*>();
    ASSERT_NE(fade, nullptr);
    EXPECT_EQ(fade->state(), QAbstractAnimation::Running);
    EXPECT_EQ(fade->duration(), 1000);
    EXPECT_EQ(fade->easingCurve().type(), QEasingCurve::OutCubic);
    // At half time OutCubic has covered 1 - 0.5 cubed, or 0.875 of the way, which leaves an
    // opacity near 0.125. A linear fade would sit at 0.5 and fail the check below.
    fade->setCurrentTime(500);
    EXPECT_GT(view.hintOpacity(), 0.0);
    EXPECT_LT(view.hintOpacity(), 0.5) << "eases out: most of the fade is early";
    // Reaching the full duration must also hide the label, not just make it transparent.
    fade->setCurrentTime(1000);
    EXPECT_EQ(view.hintOpacity(), 0.0);
    EXPECT_FALSE(view.hint()->isVisible());

    // Showing the view again has to undo the finished fade completely: flag, opacity and label
    // visibility are all checked.
    view.hide();
    view.show();
    EXPECT_TRUE(view.showHint());
    EXPECT_EQ(view.hintOpacity(), 1.0);
    EXPECT_TRUE(view.hint()->isVisible());
}

TEST_F(CountdownViews, ThePreviewSampleFollowsTheSliderAndTheSettings) {
    struct Case {
        const char* format;
        bool names;
        bool bookmark;
        double seconds;
        const char* formatted;
        const char* bookmarkFormatted;
    };
    // Fractions are cut, not rounded: 47.8 shows as 47. The bookmark then reads 35, twelve less
    // than the clip, while at 10 seconds it stops at 00:00 instead of going negative. A null
    // bookmark text means that no bookmark is expected at all.
    const Case cases[] = {
        {"mmss", false, true, 10, "00:10", "00:00"},
        {"seconds", true, true, 47.8, "47", "35"},
        {"purple", true, false, 47, "00:00:47", nullptr},  // an unknown format previews as hhmmss
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        settings.countdownFormat.set(QLatin1String(c.format));
        settings.countdownShowClipNames.set(c.names);
        settings.countdownShowBookmark.set(c.bookmark);
        const CountdownState sample = CountdownPreviewWindowView::sampleState(c.seconds, settings);
        EXPECT_TRUE(sample.hasClip);
        EXPECT_EQ(sample.formatted, QLatin1String(c.formatted));
        // The exact value keeps its fraction even though the text drops it.
        EXPECT_DOUBLE_EQ(sample.remainingExact, c.seconds);
        EXPECT_EQ(sample.currentClipName, c.names ? QStringLiteral("Opening_Sizzle_v3 \u21BB") : QString());
        EXPECT_EQ(sample.nextClipName, c.names ? QStringLiteral("Keynote_Walkup \u2192") : QString());
        if (c.bookmarkFormatted) {
            EXPECT_EQ(sample.bookmarkName, QStringLiteral("CEO enters"));
            EXPECT_EQ(sample.bookmarkFormatted, QLatin1String(c.bookmarkFormatted));
        } else {
            // With bookmarks off, the name, the remaining time and the text must all be unset
            // together.
            EXPECT_FALSE(sample.bookmarkName || sample.bookmarkRemaining || sample.bookmarkFormatted);
        }
    }
    settings.countdownT2Enabled.set(true);
    settings.countdownT2Seconds.set(5);
    settings.countdownT2Color.set(QStringLiteral("red"));
    settings.countdownDigitsSize.set(120);
    // 3 seconds is under the T2 threshold of 5, so red applies. The digit size is a percentage:
    // 120 becomes a scale of 1.2.
    const CountdownState styled = CountdownPreviewWindowView::sampleState(3, settings);
    EXPECT_EQ(styled.colorName, CountdownColor::red);
    EXPECT_DOUBLE_EQ(styled.digitsScale, 1.2);
}

TEST_F(CountdownViews, ThePreviewStartsAtFortySevenSecondsAndRebuildsOnAnySettingsChange) {
    settings.countdownFormat.set(QStringLiteral("hhmmss"));
    // One second left in the engine would read 00:00:01, which cannot be mistaken for the sample's
    // 00:00:47.
    engine.publish(true, true, 25, 25, {}, {}, std::nullopt, std::nullopt);
    CountdownPreviewWindowView view(engine, settings);
    view.resize(440, 300);
    view.show();
    EXPECT_EQ(view.slider()->minimum(), 0);
    EXPECT_EQ(view.slider()->maximum(), 120);
    EXPECT_EQ(view.slider()->value(), 47);
    QStringList labels;
    for (const QLabel* label : view.findChildren<QLabel*>()) labels << label->text();
    EXPECT_TRUE(labels.contains(QStringLiteral("Time left")));
    EXPECT_TRUE(labels.contains(QStringLiteral("47s")));
    EXPECT_EQ(view.picture()->shownState().formatted, QStringLiteral("00:00:47")) << "never the engine's state";
    const QSize picture = view.picture()->size();
    // The picture keeps a 16:9 shape inside a 440 by 300 window; the tolerance allows for sides
    // rounded to whole pixels.
    EXPECT_NEAR(static_cast<double>(picture.width()) / picture.height(), 16.0 / 9.0, 0.02);

    view.slider()->setValue(10);
    EXPECT_EQ(view.picture()->shownState().formatted, QStringLiteral("00:00:10"));
    // The list holds copies of the texts, so it has to be gathered again to see the slider's new
    // caption.
    labels.clear();
    for (const QLabel* label : view.findChildren<QLabel*>()) labels << label->text();
    EXPECT_TRUE(labels.contains(QStringLiteral("10s")));
    // No time is advanced before the check: the preview rebuilds as soon as the setting changes,
    // without the debounce the coordinator uses.
    settings.countdownFormat.set(QStringLiteral("mmss"));
    EXPECT_EQ(view.picture()->shownState().formatted, QStringLiteral("00:10"));
}

TEST_F(CountdownViews, ShowingThePreviewAgainRaisesTheSameWindowAndClosingChangesNoSetting) {
    CountdownPreviewWindowController preview(engine, settings, fixture.store());
    preview.show();
    QWidget* window = preview.window();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Countdown Preview"));
    EXPECT_EQ(window->minimumSize(), QSize(320, 240));
    EXPECT_TRUE(window->windowFlags() & Qt::WindowStaysOnTopHint);
    window->setGeometry(QRect(200, 210, 600, 400));
    // Puts the window at the back, so that the second show() has something to raise.
    window->lower();
    preview.show();
    EXPECT_EQ(preview.window(), window);
    EXPECT_TRUE(window->isVisible());
    if (QGuiApplication::platformName() != QLatin1String("offscreen")) {  // which activates nothing
        EXPECT_TRUE(QTest::qWaitForWindowActive(window));
    }

    QStringList written;
    // Connected only now, so the list holds what closing writes and not the writes from opening
    // and moving the window.
    QObject::connect(&fixture.store(), &UserDefaults::keyWritten, &preview,
                     [&written](const QString& key) { written << key; });
    window->close();
    // No event loop runs here, so a deletion that the close put off is carried out by hand before
    // window() is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(preview.window(), nullptr);
    // The saved frame is the one write that closing may make; removeAll also covers its being
    // written more than once.
    written.removeAll(CountdownPreviewWindowController::kFrameKey);
    EXPECT_TRUE(written.isEmpty()) << written.join(' ').toStdString();

    preview.show();
    EXPECT_NE(preview.window(), nullptr);
    EXPECT_EQ(preview.window()->geometry(), QRect(200, 210, 600, 400));
}

// With ORVELO_SCREENSHOT_DIR set (scripts/screenshot-countdown) the floating window, the
// preview and the full-screen view are also saved there for a look by eye.
void saveScreenshot(QWidget& widget, const QString& name) {
    // An unset variable gives an empty folder, and then nothing is saved or checked.
    const QString folder = qEnvironmentVariable("ORVELO_SCREENSHOT_DIR");
    if (!folder.isEmpty()) {
        // save() returns false when the file cannot be written, for example because the folder
        // does not exist, and that fails the test.
        EXPECT_TRUE(widget.grab().save(folder + u'/' + name + QStringLiteral(".png")));
    }
}

TEST_F(CountdownViews, EveryLineIsDrawnAtSeveralSizes) {
    settings.countdownShowClipNames.set(true);
    settings.countdownShowBookmark.set(true);
    // Gives the next-clip line a colour that the pixel count below can look for.
    settings.countdownNextColor.set(QStringLiteral("green"));
    settings.countdownBookmarkColor.set(QStringLiteral("yellow"));
    CountdownFloatingWindowController floating(engine, settings, fixture.store());
    floating.show();
    QWidget& window = *floating.window();
    // Frames are written as 25 times the seconds left, so 25 * 95 is 95 seconds. Zero frames
    // selects the idle look, with no clip, names or bookmark. 220 by 110 is the floating window's
    // minimum size, the tightest fit for the long clip name.
    const struct {
        QSize size;
        std::int64_t framesLeft;
        const char* name;
    } looks[] = {{{420, 180}, 0, "floating-idle"},
                 {{420, 180}, 25 * 95, "floating-playing"},
                 {{220, 110}, 25 * 12, "floating-smallest"},
                 {{900, 500}, 25 * 3, "floating-large-red"}};
    for (const auto& look : looks) {
        SCOPED_TRACE(look.name);
        window.resize(look.size);
        // The bookmark is put at half the remaining frames by integer division: 25 * 95 is 2375,
        // which gives 1187.
        if (look.framesLeft > 0)
            engine.publish(true, true, look.framesLeft, 25,
                           QStringLiteral("Opening_Sizzle_for_the_annual_conference_v3 \u21BB"),
                           QStringLiteral("Keynote_Walkup \u2192"), QStringLiteral("CEO enters"), look.framesLeft / 2);
        else
            engine.publish(false, false, 0, 0, {}, {}, std::nullopt, std::nullopt);
        const QImage picture = window.grab().toImage();
        EXPECT_GT(pixelsOf(picture, Qt::black), picture.width() * picture.height() / 2);
        if (look.framesLeft > 0) {
            EXPECT_GT(pixelsOf(picture, countdownColorValue(CountdownColor::green)), 10) << "the next-clip line";
        }
        saveScreenshot(window, QLatin1String(look.name));
    }

    CountdownPreviewWindowController preview(engine, settings, fixture.store());
    preview.show();
    // 320 by 240 is the preview's minimum size, and 900 by 420 is wider than 16:9. These sizes
    // have no pixel checks; they are there for the saved pictures.
    for (const QSize size : {QSize(440, 300), QSize(320, 240), QSize(900, 420)}) {
        preview.window()->resize(size);
        saveScreenshot(*preview.window(), QStringLiteral("preview-%1x%2").arg(size.width()).arg(size.height()));
    }
    // The controller hands out a plain QWidget, so the slider is found by type.
    preview.window()->findChild<QSlider*>()->setValue(10);
    settings.countdownFormat.set(QStringLiteral("mmss"));
    saveScreenshot(*preview.window(), QStringLiteral("preview-mmss-10s"));

    CountdownFullScreenView fullScreen(engine);
    fullScreen.resize(1280, 720);
    fullScreen.show();
    saveScreenshot(fullScreen, QStringLiteral("fullscreen-hint"));
    // Six seconds start the fade and the next line jumps to its end, so the second picture is
    // taken without the hint.
    time.advance(6s);
    fullScreen.findChild<QVariantAnimation*>()->setCurrentTime(1000);
    saveScreenshot(fullScreen, QStringLiteral("fullscreen-faded"));
}

}  // namespace
}  // namespace orvelo
