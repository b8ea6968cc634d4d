/*
 * Builds a row of checkable buttons from id and title pairs and joins them in one button group;
 * none starts checked.
 */
#include "settingsui/SegmentedControl.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QPushButton>

namespace orvelo {

SegmentedControl::SegmentedControl(const std::vector<std::pair<int, QString>>& segments, QWidget* parent)
    : QWidget(parent), group_(new QButtonGroup(this)) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    setStyleSheet(
        QStringLiteral("QPushButton { padding: 3px 10px; }"
                       "QPushButton:checked { background: palette(highlight);"
                       " color: palette(highlighted-text); }"));
    for (const auto& [id, title] : segments) {
        auto* segment = new QPushButton(title, this);
        segment->setCheckable(true);
        // The group is exclusive by default, so checking a segment unchecks the others. An id of
        // -1 would be replaced by an automatic one.
        group_->addButton(segment, id);
        layout->addWidget(segment);
    }
    layout->addStretch();
}

}  // namespace orvelo
