#include "ui/InterfaceScaling.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QFontDatabase>
#include <QFontInfo>
#include <QPointer>
#include <QProxyStyle>
#include <QPushButton>
#include <QStyleFactory>
#include <QVariant>
#include <QWidget>

#include <algorithm>
#include <array>
#include <functional>

namespace orvelo {
namespace {

const char* const kScaleProperty = "orvelo.uiFontScaleValue";
const char* const kControlSizeProperty = "orvelo.controlSize";

// Qt's point is 1/72 inch, i.e. 4/3 device-independent pixels at the standard 96 dpi.
constexpr double kQtPointsPerDesignPoint = 72.0 / 96.0;

// Each control size's minimum height, text size and room either side of a button's text, in
// design points, smallest first.
struct ControlMetrics {
    int height;
    double textSize;
    int padding;
};
constexpr std::array<ControlMetrics, 5> kControlMetrics{
    {{16, 9, 4}, {19, 11, 6}, {22, 13, 7}, {28, 13, 8}, {36, 15, 10}}};

// A button given a control size is as wide as its text and its padding: the desktop style's
// minimum button width (80 pixels in Fusion) would crowd out what stands beside it.
class ControlSizeStyle final : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;

    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& contents,
                           const QWidget* widget) const override {
        QSize size = QProxyStyle::sizeFromContents(type, option, contents, widget);
        if (type != CT_PushButton || widget == nullptr) return size;
        if (const std::optional<ControlSize> control = controlSize(widget))
            size.setWidth(contents.width() + 2 * kControlMetrics[std::size_t(*control)].padding);
        return size;
    }
};

QStyle& controlSizeStyle() {
    // One per application object: a test process may make several in turn.
    static QPointer<ControlSizeStyle> style;
    if (!style) {
        style = new ControlSizeStyle(QStyleFactory::create(QApplication::style()->name()));
        style->setParent(QCoreApplication::instance());
    }
    return *style;
}

double baseSize(TextStyle style) {
    switch (style) {
    case TextStyle::largeTitle: return 26;
    case TextStyle::title: return 22;
    case TextStyle::title2: return 17;
    case TextStyle::title3: return 15;
    case TextStyle::headline: return 13;
    case TextStyle::subheadline: return 11;
    case TextStyle::body: return 13;
    case TextStyle::callout: return 12;
    case TextStyle::footnote:
    case TextStyle::caption:
    case TextStyle::caption2: return 10;
    }
    return kDefaultTextSize;
}

// The platform's own font of a text style: the base size, the headline in bold.
QFont platformStyleFont(TextStyle style, std::optional<FontDesign> design) {
    const auto weight = style == TextStyle::headline ? std::optional(QFont::Bold) : std::nullopt;
    return systemFont(baseSize(style), weight, design);
}

// Installs, once per application object, the filter that makes widgets follow their window's
// scale as they are shown or moved (ScaleFollower, below).
void followWidgetsIntoWindows();

// Re-applies one scaled request of a widget when its window's scale changes. One binding
// per widget and kind; a later request of the same kind replaces the earlier one.
class ScaleBinding final : public QObject {
public:
    ScaleBinding(QWidget* widget, const char* kind, std::function<void(QWidget*)> apply)
        : QObject(widget), apply_(std::move(apply)) {
        setObjectName(QString::fromLatin1(kind));
    }
    void reapply() {
        auto* widget = static_cast<QWidget*>(parent());
        appliedScale_ = uiFontScaleValue(widget);
        apply_(widget);
    }
    // After the widget moved to another window, whose scale may differ.
    void reapplyIfStale() {
        if (uiFontScaleValue(static_cast<QWidget*>(parent())) != appliedScale_) reapply();
    }

    // Not a Q_OBJECT (private to this file), so found by its C++ type.
    static QList<ScaleBinding*> bindingsUnder(QWidget* root, Qt::FindChildOptions options) {
        QList<ScaleBinding*> bindings;
        for (QObject* child : root->findChildren<QObject*>(QString(), options))
            if (auto* binding = dynamic_cast<ScaleBinding*>(child)) bindings.append(binding);
        return bindings;
    }

    static void bind(QWidget* widget, const char* kind, std::function<void(QWidget*)> apply) {
        followWidgetsIntoWindows();
        for (auto* existing : bindingsUnder(widget, Qt::FindDirectChildrenOnly))
            if (existing->objectName() == QLatin1String(kind)) delete existing;
        auto* binding = new ScaleBinding(widget, kind, std::move(apply));
        binding->reapply();
    }

private:
    std::function<void(QWidget*)> apply_;
    double appliedScale_ = 1.0;
};

// Widgets made after their window's scale was set, or moved into another window, follow that
// window's scale:
// - Qt leaves the font of a widget placed under a style-sheeted parent as it was, so one
//   without a font of its own takes its parent's as it is first shown or moved;
// - views are often built before they are placed (a panel made, then added to a layout), so
//   their scaled requests, made at scale 1.0, are made again once they are placed.
class ScaleFollower final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        if ((type != QEvent::Polish && type != QEvent::ParentChange) || !watched->isWidgetType()) return false;
        auto* widget = static_cast<QWidget*>(watched);
        const QWidget* parent = widget->parentWidget();
        if (parent && !widget->isWindow() && !widget->testAttribute(Qt::WA_SetFont) && widget->font() != parent->font())
            widget->setFont(QFont());  // an empty font inherits everything
        if (type == QEvent::ParentChange)
            for (auto* binding : ScaleBinding::bindingsUnder(widget, Qt::FindChildrenRecursively))
                binding->reapplyIfStale();
        return false;
    }
};

void followWidgetsIntoWindows() {
    // A test process may make several application objects in turn.
    static QPointer<ScaleFollower> follower;
    QCoreApplication* application = QCoreApplication::instance();
    if (follower || application == nullptr) return;
    follower = new ScaleFollower(application);
    application->installEventFilter(follower);
}

// The face for digits that count: the desktop's fixed font where it really is fixed-pitch,
// else the first installed face of a short list that is, so readouts never jitter.
QFont fixedPitchFont() {
    static const QString family = [] {
        const QFont system = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        if (QFontInfo(system).fixedPitch()) return system.family();
        for (const char* candidate : {"DejaVu Sans Mono", "Liberation Mono", "Noto Sans Mono"}) {
            QFont font(QString::fromLatin1(candidate));
            font.setStyleHint(QFont::Monospace);
            const QFontInfo info(font);
            if (info.fixedPitch() && info.family() == font.family()) return font.family();
        }
        return system.family();
    }();
    QFont font(family);
    font.setStyleHint(QFont::Monospace);
    font.setFixedPitch(true);
    return font;
}

}  // namespace

QFont systemFont(double designPoints, std::optional<QFont::Weight> weight, std::optional<FontDesign> design) {
    QFont font =
        design == FontDesign::monospaced ? fixedPitchFont() : QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    if (design == FontDesign::serif) {
        font.setFamily(QStringLiteral("serif"));
        font.setStyleHint(QFont::Serif);
    }
    font.setPointSizeF(designPoints * kQtPointsPerDesignPoint);
    font.setWeight(weight.value_or(QFont::Normal));
    return font;
}

double designPointSize(const QFont& font) { return font.pointSizeF() / kQtPointsPerDesignPoint; }

QFont ScaledStyleFont::resolved() const {
    if (scale == 1.0) {
        QFont font = platformStyleFont(style, design);
        if (weight) font.setWeight(*weight);
        return font;
    }
    const auto effectiveWeight =
        weight ? weight : (style == TextStyle::headline ? std::optional(QFont::DemiBold) : std::nullopt);
    return systemFont(baseSize(style) * scale, effectiveWeight, design);
}

QFont ScaledSizeFont::resolved() const { return systemFont(size * scale, weight, design); }

ControlSize ScaledControlSize::resolved() const {
    if (scale <= 1.0) return base;
    const int steps = scale < 1.5 ? 1 : 2;
    return ControlSize(std::min(int(base) + steps, int(ControlSize::extraLarge)));
}

double uiFontScaleValue(const QWidget* widget) {
    for (const QWidget* current = widget; current; current = current->parentWidget()) {
        const QVariant value = current->property(kScaleProperty);
        if (value.isValid()) return value.toDouble();
    }
    return 1.0;
}

double scaleFactor(UIFontScale scale) { return scale == UIFontScale::x1_25 ? 1.25 : 1.0; }

void appFontScale(QWidget* root, UIFontScale scale) {
    const double factor = scaleFactor(scale);
    followWidgetsIntoWindows();
    root->setProperty(kScaleProperty, factor);
    // An empty font inherits everything: the platform default comes back at 1.0.
    root->setFont(factor == 1.0 ? QFont() : systemFont(kDefaultTextSize * factor));
    for (auto* binding : ScaleBinding::bindingsUnder(root, Qt::FindChildrenRecursively)) binding->reapply();
}

void scaledFont(QWidget* widget, TextStyle style, std::optional<FontDesign> design,
                std::optional<QFont::Weight> weight) {
    ScaleBinding::bind(widget, "font", [=](QWidget* target) {
        target->setFont(ScaledStyleFont{uiFontScaleValue(target), style, design, weight}.resolved());
    });
}

void scaledFont(QWidget* widget, double size, std::optional<QFont::Weight> weight, std::optional<FontDesign> design) {
    ScaleBinding::bind(widget, "font", [=](QWidget* target) {
        target->setFont(ScaledSizeFont{uiFontScaleValue(target), size, weight, design}.resolved());
    });
}

void scaledControlSize(QWidget* widget, ControlSize base) {
    if (qobject_cast<QPushButton*>(widget)) widget->setStyle(&controlSizeStyle());
    ScaleBinding::bind(widget, "controlSize", [=](QWidget* target) {
        const ControlSize size = ScaledControlSize{uiFontScaleValue(target), base}.resolved();
        const ControlMetrics& metrics = kControlMetrics[std::size_t(size)];
        target->setProperty(kControlSizeProperty, int(size));
        target->setMinimumHeight(metrics.height);
        target->setFont(systemFont(metrics.textSize));
    });
}

std::optional<ControlSize> controlSize(const QWidget* widget) {
    const QVariant value = widget->property(kControlSizeProperty);
    return value.isValid() ? std::optional(ControlSize(value.toInt())) : std::nullopt;
}

}  // namespace orvelo
