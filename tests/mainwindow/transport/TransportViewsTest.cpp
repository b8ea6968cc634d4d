// The round transport buttons and the AUTO label, drawn offscreen: symbol, colour, opacity,
// scale, shadow and size for each state. Set ORVELO_SCREENSHOT_DIR to keep a picture of the
// whole row for a look by eye.

#include <gtest/gtest.h>

#include <QApplication>
#include <QHBoxLayout>
#include <QImage>
#include <QWidget>

#include <cmath>

#include "mainwindow/transport/AutoModeLabel.h"
#include "mainwindow/transport/TransportButtonLook.h"
#include "mainwindow/transport/TransportRoundButton.h"
#include "ui/InterfaceScaling.h"
#include "ui/Theme.h"
#include "ui/symbols/SymbolPainter.h"

namespace orvelo {
namespace {

namespace colours = transport_colors;

// The colour of a fill drawn at an opacity over the surface behind it.
QColor over(const QColor& fill, double opacity, const QColor& behind) {
    // Each channel is blended by itself and rounded to the nearest whole value: a channel of 100
    // at opacity 0.8 over 50 gives 80 + 10 = 90.
    const auto mix = [&](int top, int bottom) { return int(std::lround(top * opacity + bottom * (1 - opacity))); };
    return QColor(mix(fill.red(), behind.red()), mix(fill.green(), behind.green()), mix(fill.blue(), behind.blue()));
}

// A drawn pixel may differ from the computed blend by rounding, so each channel may be off by up
// to 3. A difference of 4 in a single channel already fails.
bool near(const QColor& a, const QColor& b) {
    return std::abs(a.red() - b.red()) <= 3 && std::abs(a.green() - b.green()) <= 3 &&
           std::abs(a.blue() - b.blue()) <= 3;
}

// The match is exact, unlike near(): the half-covered pixels at a symbol's edge do not count, and
// one fully white pixel is enough. The area is in widget coordinates that serve directly as pixel
// indices, which holds at a device pixel ratio of 1. Right and bottom are exclusive, so an area of
// 50 by 50 from 0 reads the pixels 0 to 49.
bool containsWhite(const QImage& image, const QRectF& area) {
    for (int y = int(area.top()); y < int(area.bottom()); ++y)
        for (int x = int(area.left()); x < int(area.right()); ++x)
            if (image.pixelColor(x, y) == QColor(Qt::white)) return true;
    return false;
}

// Each row is checked twice: first the look as plain values, then a button built from that look
// and drawn, so a correct look that the button paints wrongly still fails.
TEST(TransportButtonLooks, EachButtonInEachState) {
    struct Case {
        // Goes into the failure trace, since all rows run through the same expectations.
        const char* name;
        RoundButtonLook look;
        const char* symbol;
        // The diameter of the circle before the scale is applied.
        int frame;
        QColor fill;
        double opacity;
        // Shrinks the drawn circle: a frame of 50 at 0.9 gives a circle 45 wide.
        double scale;
        bool shadow;
    };
    // The shuttle rows stand on both sides of the change of colour: J is gray at 0 and orange at
    // -4, L is gray at speed 1 and blue at 2. A gray button with nothing to go to drops to opacity
    // 0.3 and scale 0.9, while the coloured fills use 0.85.
    const Case table[] = {
        {"previous with a target", previousButtonLook(true), "backward.end.fill", 50, colours::gray(), 0.8, 1.0, false},
        {"previous without", previousButtonLook(false), "backward.end.fill", 50, colours::gray(), 0.3, 0.9, false},
        {"next with a target", nextButtonLook(true), "forward.end.fill", 50, colours::gray(), 0.8, 1.0, false},
        {"next without", nextButtonLook(false), "forward.end.fill", 50, colours::gray(), 0.3, 0.9, false},
        {"J at rest", reverseShuttleButtonLook(0), "backward.fill", 50, colours::gray(), 0.8, 1.0, false},
        {"J reversing", reverseShuttleButtonLook(-4), "backward.fill", 50, colours::orange(), 0.85, 1.0, false},
        {"L at normal speed", forwardShuttleButtonLook(1), "forward.fill", 50, colours::gray(), 0.8, 1.0, false},
        {"L fast", forwardShuttleButtonLook(2), "forward.fill", 50, colours::blue(), 0.85, 1.0, false},
        {"play", playPauseButtonLook(false), "play.fill", 70, colours::green(), 0.85, 1.0, true},
        {"pause", playPauseButtonLook(true), "pause.fill", 70, colours::red(), 0.85, 1.0, true},
    };
    for (const Case& c : table) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.look.symbol, QString::fromLatin1(c.symbol));
        // The comparison of names above would also pass for a name the painter cannot draw, so the
        // painter is asked as well.
        EXPECT_TRUE(hasSymbol(c.look.symbol));
        EXPECT_EQ(c.look.frame, c.frame);
        EXPECT_EQ(c.look.fill, c.fill);
        EXPECT_DOUBLE_EQ(c.look.fillOpacity, c.opacity);
        EXPECT_DOUBLE_EQ(c.look.labelScale, c.scale);
        EXPECT_EQ(c.look.shadow, c.shadow);
        // In this table a frame of 70 occurs just for play and pause, so the frame is enough to
        // choose the expected text style.
        EXPECT_EQ(c.look.symbolStyle, c.frame == 70 ? TextStyle::largeTitle : TextStyle::title2);

        // The button has no parent and is never shown; grab() renders it offscreen all the same.
        TransportRoundButton button(c.look);
        const QRectF circle = button.circleRect();
        EXPECT_DOUBLE_EQ(circle.width(), c.frame * c.scale);
        const QImage image = button.grab().toImage();
        const QColor behind = button.palette().color(QPalette::Window);
        // Four pixels in from the left edge at mid height lies past the softened rim and short of
        // the symbol in the middle, so the sample is the fill alone. For a circle of 50 that
        // starts at 0 this is the pixel (4, 25).
        const QPoint inCircle(int(circle.left() + 4), int(circle.center().y()));
        EXPECT_TRUE(near(image.pixelColor(inCircle), over(c.fill, c.opacity, behind)))
            << image.pixelColor(inCircle).name().toStdString();
        EXPECT_TRUE(containsWhite(image, circle)) << "the symbol is white";
    }
}

TEST(TransportButtonLooks, ThePlayButtonLeavesRoomForItsShadowAndTheSymbolFollowsTheScale) {
    TransportRoundButton play(playPauseButtonLook(false));
    TransportRoundButton previous(previousButtonLook(true));
    // The circle is 70 wide, so anything beyond that is margin for the shadow; a widget of exactly
    // 70 would cut it off at the sides.
    EXPECT_GT(play.width(), 70);
    EXPECT_EQ(previous.size(), QSize(50, 50));
    const QImage image = play.grab().toImage();
    const QRectF circle = play.circleRect();
    // Two pixels under the circle's lowest point, where a button without a shadow would show the
    // plain window colour.
    const QColor belowCircle = image.pixelColor(int(circle.center().x()), int(circle.bottom() + 2));
    EXPECT_LT(belowCircle.lightness(), play.palette().color(QPalette::Window).lightness()) << "shadow below";

    const double plain = previous.symbolSize();
    QWidget root;
    // The scale is set on the parent before the child button is built, so the button finds it in
    // place from the start.
    appFontScale(&root, UIFontScale::x1_25);
    TransportRoundButton scaled(previousButtonLook(true), &root);
    EXPECT_GT(scaled.symbolSize(), plain);
    // Just the symbol grows with the font scale; the frame keeps its 50 pixels, so the row's
    // layout does not shift.
    EXPECT_EQ(scaled.size(), QSize(50, 50));
}

TEST(AutoModeLabelLook, SymbolTextAndColoursFollowTheMode) {
    struct Case {
        const char* name;
        bool active;
        bool first;
        const char* symbol;
        const char* caption;
    };
    // The symbol and caption change with the second flag while the label is active; plain
    // auto-follow shares both with the off state and differs from it in colour alone.
    const Case table[] = {{"off", false, false, "arrowtriangle.forward.fill", "AUTO"},
                          {"auto-follow", true, false, "arrowtriangle.forward.fill", "AUTO"},
                          {"auto-first", true, true, "arrow.uturn.up", "FIRST"}};
    for (const Case& c : table) {
        SCOPED_TRACE(c.name);
        AutoModeLabel label;
        label.setAutoState(c.active, c.first);
        // No layout holds this label, so the test gives it its size. The state is set first, so
        // that the hint is taken for the caption being shown, "FIRST" or "AUTO".
        label.resize(label.sizeHint());
        EXPECT_EQ(label.symbolName(), QString::fromLatin1(c.symbol));
        EXPECT_TRUE(hasSymbol(label.symbolName()));
        EXPECT_EQ(label.caption(), QString::fromLatin1(c.caption));
        EXPECT_GE(label.width(), AutoModeLabel::kMinimumSide);
        EXPECT_GE(label.height(), AutoModeLabel::kMinimumSide);
        if (c.active) {
            EXPECT_EQ(label.contentColour(), colours::green());
            EXPECT_NEAR(label.fillColour().alphaF(), 0.2, 0.01);
            EXPECT_NEAR(label.strokeColour().alphaF(), 0.5, 0.01);
        } else {
            EXPECT_EQ(label.contentColour(), colours::secondary());
            EXPECT_EQ(label.fillColour().alpha(), 0);
            // The secondary colour may be translucent itself, so its own alpha is multiplied by
            // 0.3: an alpha of 0.5 would give a stroke of 0.15.
            EXPECT_NEAR(label.strokeColour().alphaF(), colours::secondary().alphaF() * 0.3, 0.01);
        }
        const QImage image = label.grab().toImage();
        // Close to the left edge at mid height, so the sample meets the fill and not the symbol or
        // the text.
        const QColor inside = image.pixelColor(3, label.height() / 2);
        const QColor behind = label.palette().color(QPalette::Window);
        // While off, the fill has alpha 0 and the window colour must come through unchanged.
        EXPECT_TRUE(near(inside, c.active ? over(colours::green(), 0.2, behind) : behind))
            << "tinted green only while active: " << inside.name().toStdString();
    }
}

TEST(TransportViews, TheRowLaysOutAtItsSizesOnTheDarkSurface) {
    // The cast gives null unless the running instance is a QApplication, so the test program has
    // to create one rather than a plain QCoreApplication. The appearance is applied before the
    // widgets are built.
    applyDarkAppearance(*qobject_cast<QApplication*>(QCoreApplication::instance()));
    QWidget row;
    row.setAutoFillBackground(true);
    // The layout and the widgets below are children of the row and are deleted with it when the
    // test ends.
    auto* layout = new QHBoxLayout(&row);
    layout->setSpacing(12);
    auto* previous = new TransportRoundButton(previousButtonLook(false), &row);
    auto* j = new TransportRoundButton(reverseShuttleButtonLook(-8), &row);
    auto* play = new TransportRoundButton(playPauseButtonLook(true), &row);
    auto* l = new TransportRoundButton(forwardShuttleButtonLook(0), &row);
    auto* next = new TransportRoundButton(nextButtonLook(true), &row);
    auto* autoOff = new AutoModeLabel(&row);
    auto* autoFollow = new AutoModeLabel(&row);
    autoFollow->setAutoState(true, false);
    auto* autoFirst = new AutoModeLabel(&row);
    autoFirst->setAutoState(true, true);
    // The element type is spelled out because the pointers are of two classes, from which no
    // common type would be deduced.
    for (QWidget* widget : std::initializer_list<QWidget*>{previous, j, play, l, next, autoOff, autoFollow, autoFirst})
        layout->addWidget(widget);
    // The row is never shown, so its size has to be settled here before the sizes are read.
    row.adjustSize();
    EXPECT_EQ(j->size(), QSize(50, 50));
    EXPECT_GE(row.height(), play->height());
    // Without the variable, or with an empty one, nothing is written. The folder must already
    // exist, since saving a pixmap does not create it.
    if (const QByteArray folder = qgetenv("ORVELO_SCREENSHOT_DIR"); !folder.isEmpty())
        row.grab().save(QString::fromLocal8Bit(folder) + QStringLiteral("/transport-row.png"));
}

}  // namespace
}  // namespace orvelo
