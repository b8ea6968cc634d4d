// Text and control sizes at the two interface scales, and their re-sizing when a window's
// scale changes.
#include "ui/InterfaceScaling.h"

#include <gtest/gtest.h>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace orvelo {
namespace {

// At 1.25 a size must be exactly a quarter larger, fractions included: caption goes from 10 to
// 12.5 and title2 from 17 to 21.25, so a result rounded to whole points fails.
TEST(InterfaceScaling, TextStylesAtScaleOneKeepThePlatformSizes) {
    const std::pair<TextStyle, double> cases[] = {
        {TextStyle::largeTitle, 26}, {TextStyle::title, 22},       {TextStyle::title2, 17},   {TextStyle::title3, 15},
        {TextStyle::headline, 13},   {TextStyle::subheadline, 11}, {TextStyle::body, 13},     {TextStyle::callout, 12},
        {TextStyle::footnote, 10},   {TextStyle::caption, 10},     {TextStyle::caption2, 10},
    };
    for (const auto& [style, size] : cases) {
        const QFont atOne = ScaledStyleFont{1.0, style, std::nullopt, std::nullopt}.resolved();
        EXPECT_DOUBLE_EQ(designPointSize(atOne), size) << int(style);
        const QFont enlarged = ScaledStyleFont{1.25, style, std::nullopt, std::nullopt}.resolved();
        EXPECT_DOUBLE_EQ(designPointSize(enlarged), size * 1.25) << int(style);
    }
}

TEST(InterfaceScaling, HeadlineWeightsFollowTheScale) {
    // At 1.25 the headline is semibold unless a weight is given; the body stays regular.
    EXPECT_EQ(ScaledStyleFont({1.25, TextStyle::headline, std::nullopt, std::nullopt}).resolved().weight(),
              QFont::DemiBold);
    EXPECT_EQ(ScaledStyleFont({1.25, TextStyle::body, std::nullopt, std::nullopt}).resolved().weight(), QFont::Normal);
    // A weight that is asked for wins over the enlarged headline's semibold. It is the last value
    // of ScaledStyleFont but the third of ScaledSizeFont, so the two initialisers cannot be copied
    // into one another.
    EXPECT_EQ(ScaledStyleFont({1.25, TextStyle::headline, std::nullopt, QFont::Bold}).resolved().weight(), QFont::Bold);
    // At 1.0 the platform headline, made bold when asked.
    const QFont headlineBold = ScaledStyleFont{1.0, TextStyle::headline, std::nullopt, QFont::Bold}.resolved();
    EXPECT_EQ(headlineBold.weight(), QFont::Bold);
    EXPECT_DOUBLE_EQ(designPointSize(headlineBold), 13);
}

TEST(InterfaceScaling, FixedSizesScaleWithoutASpecialCaseAndKeepTheirDesign) {
    EXPECT_DOUBLE_EQ(designPointSize(ScaledSizeFont{1.0, 11, std::nullopt, std::nullopt}.resolved()), 11);
    // The product is kept as it is: 11 * 1.25 = 13.75.
    EXPECT_DOUBLE_EQ(designPointSize(ScaledSizeFont{1.25, 11, std::nullopt, std::nullopt}.resolved()), 13.75);
    const QFont digits = ScaledSizeFont{1.25, 20, QFont::DemiBold, FontDesign::monospaced}.resolved();
    EXPECT_EQ(digits.weight(), QFont::DemiBold);
    // QFontInfo describes the face the system really matched, while QFont only holds the request,
    // so this fails if a proportional face was substituted.
    EXPECT_TRUE(QFontInfo(digits).fixedPitch());
}

// Run in a process of its own under a font configuration whose "monospace" is proportional:
// the counting digits still get a fixed-pitch face.
TEST(InterfaceScalingFonts, DigitsStayFixedPitchWhenTheDesktopMonospaceIsNot) {
    const QFont desktopFixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // True for an unset variable as well as an empty one, so an ordinary run of the whole test
    // program skips here.
    if (qEnvironmentVariableIsEmpty("FONTCONFIG_FILE")) GTEST_SKIP() << "runs under its own font configuration";
    // With a desktop monospace that is already fixed-pitch, the checks below would pass without
    // proving anything, so the test stops here instead.
    ASSERT_FALSE(QFontInfo(desktopFixed).fixedPitch()) << "the configuration must make monospace proportional";
    const QFont digits = ScaledSizeFont{1.0, 20, QFont::DemiBold, FontDesign::monospaced}.resolved();
    EXPECT_TRUE(QFontInfo(digits).fixedPitch()) << QFontInfo(digits).family().toStdString();
    const QFontMetricsF metrics(digits);
    // Both strings have eight digits and three colons, so a difference in width can only come from
    // the digits. In many proportional faces a 1 is narrower than a 0.
    EXPECT_DOUBLE_EQ(metrics.horizontalAdvance(QStringLiteral("11:11:11:11")),
                     metrics.horizontalAdvance(QStringLiteral("00:00:00:00")));
}

// At 1.25 a control goes up one size and at 1.5 two, stopping at extraLarge: mini becomes small,
// then regular, while large is extraLarge at both scales.
TEST(InterfaceScaling, ControlSizesStepUpAboveScaleOne) {
    const struct {
        ControlSize base;
        ControlSize atOne;
        ControlSize enlarged;
        ControlSize doubled;
    } cases[] = {
        {ControlSize::mini, ControlSize::mini, ControlSize::small, ControlSize::regular},
        {ControlSize::small, ControlSize::small, ControlSize::regular, ControlSize::large},
        {ControlSize::regular, ControlSize::regular, ControlSize::large, ControlSize::extraLarge},
        {ControlSize::large, ControlSize::large, ControlSize::extraLarge, ControlSize::extraLarge},
        {ControlSize::extraLarge, ControlSize::extraLarge, ControlSize::extraLarge, ControlSize::extraLarge},
    };
    for (const auto& [base, atOne, enlarged, doubled] : cases) {
        EXPECT_EQ(ScaledControlSize({1.0, base}).resolved(), atOne);
        // A scale below one does not step down; the base size is kept.
        EXPECT_EQ(ScaledControlSize({0.8, base}).resolved(), base);
        EXPECT_EQ(ScaledControlSize({1.25, base}).resolved(), enlarged);
        EXPECT_EQ(ScaledControlSize({1.5, base}).resolved(), doubled);
    }
}

TEST(InterfaceScaling, AWindowsScaleReachesItsWidgetsAndResizesThemWhenItChanges) {
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* callout = new QLabel("callout", &window);
    auto* plain = new QLabel("plain", &window);
    auto* button = new QPushButton("Go", &window);
    layout->addWidget(callout);
    layout->addWidget(plain);
    layout->addWidget(button);
    QWidget outside;

    // This widget has no parent and was given no scale, so it reads the default of 1.0.
    EXPECT_DOUBLE_EQ(uiFontScaleValue(&outside), 1.0);
    appFontScale(&window, UIFontScale::x1);
    scaledFont(callout, TextStyle::callout);
    scaledControlSize(button, ControlSize::mini);
    // This label never asks for a size, yet it must follow the window too. Its size is read at
    // scale one to compare with after the round trip; the 16.25 expected below is 13 * 1.25.
    const double platformDefault = designPointSize(plain->font());
    EXPECT_DOUBLE_EQ(designPointSize(callout->font()), 12);
    EXPECT_EQ(controlSize(button), ControlSize::mini);

    appFontScale(&window, UIFontScale::x1_25);
    EXPECT_DOUBLE_EQ(uiFontScaleValue(callout), 1.25);
    EXPECT_DOUBLE_EQ(designPointSize(callout->font()), 15);
    EXPECT_DOUBLE_EQ(designPointSize(plain->font()), 16.25);
    EXPECT_EQ(controlSize(button), ControlSize::small);

    // Going back must work from what was requested, not from the current size: the callout runs
    // 12, 15, 12 and the button mini, small, mini. Scaling the enlarged values again would drift.
    appFontScale(&window, UIFontScale::x1);
    EXPECT_DOUBLE_EQ(designPointSize(callout->font()), 12);
    EXPECT_DOUBLE_EQ(designPointSize(plain->font()), platformDefault);
    EXPECT_EQ(controlSize(button), ControlSize::mini);
}

TEST(InterfaceScaling, ALaterRequestReplacesTheEarlierOne) {
    QWidget window;
    auto* label = new QLabel("x", &window);
    scaledFont(label, TextStyle::title);
    scaledFont(label, 11.0);
    // Only the change of scale shows which request was kept: the title would come out at 22 * 1.25
    // = 27.5, the fixed size at 11 * 1.25 = 13.75.
    appFontScale(&window, UIFontScale::x1_25);
    EXPECT_DOUBLE_EQ(designPointSize(label->font()), 13.75);
}

// Views are often built first and placed in their window afterwards: once placed, what they
// asked for follows that window's scale, however deep the request sits, and follows it out
// again when moved to a window at another scale.
TEST(InterfaceScaling, AViewBuiltBeforeItIsPlacedTakesItsWindowsScale) {
    QWidget enlarged;
    auto* layout = new QVBoxLayout(&enlarged);
    appFontScale(&enlarged, UIFontScale::x1_25);
    QWidget plain;
    appFontScale(&plain, UIFontScale::x1);

    // Without a parent the panel belongs to neither window, so the caption below resolves at scale
    // one, to 10 points.
    auto* panel = new QWidget;
    auto* row = new QWidget(panel);
    auto* hint = new QLabel("No bookmarks yet", row);
    auto* add = new QPushButton("Add", row);
    scaledFont(hint, TextStyle::caption);
    scaledControlSize(add, ControlSize::small);
    EXPECT_DOUBLE_EQ(designPointSize(hint->font()), 10);

    // Adding the panel to the layout makes it a child of the enlarged window. The label sits two
    // levels further down, so the new scale has to reach descendants and not just the widget that
    // was moved.
    layout->addWidget(panel);
    EXPECT_DOUBLE_EQ(designPointSize(hint->font()), 12.5);
    EXPECT_EQ(controlSize(add), ControlSize::regular);

    // The new parent also becomes the owner: the panel and its children are now deleted with this
    // window.
    panel->setParent(&plain);
    EXPECT_DOUBLE_EQ(designPointSize(hint->font()), 10);
    EXPECT_EQ(controlSize(add), ControlSize::small);
}

// A button given a control size takes that size's text and is as wide as its text with a
// little room either side, not the desktop style's wide minimum; one given a text style
// afterwards keeps it.
TEST(InterfaceScaling, AControlSizeSetsTheButtonsTextAndAWidthFromItsText) {
    QWidget window;
    auto* layout = new QHBoxLayout(&window);
    auto* clear = new QPushButton("Clear", &window);
    auto* settings = new QPushButton("Settings", &window);
    layout->addWidget(clear);
    layout->addWidget(settings);
    scaledControlSize(clear, ControlSize::small);
    scaledControlSize(settings, ControlSize::small);
    // This must come after the control size, which sets a text size of its own; the later request
    // decides the text.
    scaledFont(settings, TextStyle::caption);

    for (const UIFontScale scale : {UIFontScale::x1, UIFontScale::x1_25}) {
        SCOPED_TRACE(scaleFactor(scale));
        appFontScale(&window, scale);
        // The button's text follows its stepped size, not the factor: small has 11 points, and at
        // 1.25 the button becomes regular with 13, where multiplying would give 13.75. The caption
        // on the other button is multiplied, 10 to 12.5.
        EXPECT_DOUBLE_EQ(designPointSize(clear->font()), scale == UIFontScale::x1 ? 11 : 13);
        EXPECT_DOUBLE_EQ(designPointSize(settings->font()), 10 * scaleFactor(scale));
        for (QPushButton* button : {clear, settings}) {
            // Measured in the button's current font, so the limits below move with the scale and
            // hold for short and long texts alike.
            const int text = button->fontMetrics().horizontalAdvance(button->text());
            EXPECT_GE(button->sizeHint().width(), text + 8) << button->text().toStdString();
            EXPECT_LE(button->sizeHint().width(), text + 30) << button->text().toStdString();
        }
    }
}

}  // namespace
}  // namespace orvelo
