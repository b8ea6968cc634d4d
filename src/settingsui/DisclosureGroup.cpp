/*
 * Shows a title line with an arrow above a content widget that starts hidden. Clicks on the line
 * or the arrow go to toggle, and setExpanded keeps expanded_, the arrow, the content's visibility
 * and the signal in step.
 */
#include "settingsui/DisclosureGroup.h"

#include "ui/InterfaceScaling.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QToolButton>
#include <QVBoxLayout>

#include <functional>

namespace orvelo {
namespace {

constexpr int kArrowSpacing = 4;

// The title line: a click on any part of it, the text included, counts.
class TitleLine final : public QWidget {
public:
    TitleLine(std::function<void()> clicked, QWidget* parent) : QWidget(parent), clicked_(std::move(clicked)) {
        setCursor(Qt::PointingHandCursor);
    }

protected:
    // QWidget ignores a press by default; accepting it makes this line receive the release.
    void mousePressEvent(QMouseEvent* event) override { event->accept(); }
    void mouseReleaseEvent(QMouseEvent* event) override {
        // Letting go outside the line calls the click off.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) clicked_();
    }

private:
    std::function<void()> clicked_;
};

}  // namespace

DisclosureGroup::DisclosureGroup(QWidget* content, QWidget* parent) : QWidget(parent), content_(content) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    titleLine_ = new TitleLine([this] { toggle(); }, this);
    titleLine_->setObjectName(QStringLiteral("disclosureTitle"));
    auto* line = new QHBoxLayout(titleLine_);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(kArrowSpacing);
    arrow_ = new QToolButton(titleLine_);
    arrow_->setAutoRaise(true);
    arrow_->setArrowType(Qt::RightArrow);
    arrow_->setFocusPolicy(Qt::NoFocus);
    title_ = new QLabel(titleLine_);
    scaledFont(title_, TextStyle::body);
    line->addWidget(arrow_);
    line->addWidget(title_, 1);
    layout->addWidget(titleLine_);
    // The group takes ownership of content, which must not be null.
    content_->setParent(this);
    content_->hide();
    layout->addWidget(content_);
    // The button consumes its own clicks, so they never reach the title line and need this
    // connection.
    connect(arrow_, &QToolButton::clicked, this, &DisclosureGroup::toggle);
}

QString DisclosureGroup::title() const { return title_->text(); }

void DisclosureGroup::setTitle(const QString& title) { title_->setText(title); }

void DisclosureGroup::setExpanded(bool expanded) {
    // Setting the same state again emits nothing, so listeners hear only real changes.
    if (expanded == expanded_) return;
    expanded_ = expanded;
    arrow_->setArrowType(expanded ? Qt::DownArrow : Qt::RightArrow);
    content_->setVisible(expanded);
    emit expandedChanged(expanded);
}

}  // namespace orvelo
