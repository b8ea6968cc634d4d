#include "ui/ViewDimming.h"

#include <QGraphicsOpacityEffect>
#include <QWidget>

#include <algorithm>
#include <map>
#include <string>

namespace orvelo {
namespace {

struct Dim {
    bool disables = false;
    double opacity = 1.0;
};

// The dims of one view, by asker; a child of the view, so it goes with it.
class ViewDims final : public QObject {
public:
    explicit ViewDims(QWidget* widget) : QObject(widget) { setObjectName(kName); }
    // Found by name: without a meta-object of its own, a search by type finds any child.
    static constexpr const char* kName = "orvelo-view-dims";
    std::map<std::string, Dim> byAsker;
};

ViewDims* dimsOf(const QWidget* widget) {
    return dynamic_cast<ViewDims*>(
        widget->findChild<QObject*>(QString::fromLatin1(ViewDims::kName), Qt::FindDirectChildrenOnly));
}

void setDim(QWidget* widget, const char* asker, bool on, Dim dim) {
    ViewDims* dims = dimsOf(widget);
    if (dims == nullptr) dims = new ViewDims(widget);
    if (on)
        dims->byAsker[asker] = dim;
    else
        dims->byAsker.erase(asker);
    // A dim that only fades leaves the view's input to whoever else sets it.
    if (dim.disables)
        widget->setEnabled(std::none_of(dims->byAsker.begin(), dims->byAsker.end(),
                                        [](const auto& entry) { return entry.second.disables; }));
    if (dims->byAsker.empty()) {
        // No effect at all while undimmed: an effect repaints everything under it off screen.
        widget->setGraphicsEffect(nullptr);
        return;
    }
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(widget->graphicsEffect());
    if (effect == nullptr) {
        effect = new QGraphicsOpacityEffect(widget);
        widget->setGraphicsEffect(effect);
    }
    effect->setOpacity(dimmedOpacity(widget));
}

}  // namespace

void setDimmed(QWidget* widget, const char* asker, bool dimmed, double opacity) {
    setDim(widget, asker, dimmed, {true, opacity});
}

void setFaded(QWidget* widget, const char* asker, bool faded, double opacity) {
    setDim(widget, asker, faded, {false, opacity});
}

double dimmedOpacity(const QWidget* widget) {
    const ViewDims* dims = dimsOf(widget);
    double opacity = 1.0;
    if (dims != nullptr)
        for (const auto& [asker, dim] : dims->byAsker) opacity *= dim.opacity;
    return opacity;
}

}  // namespace orvelo
