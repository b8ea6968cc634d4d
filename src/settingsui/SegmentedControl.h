#pragma once

// Side-by-side checkable buttons of which one is chosen, filled with the selection colour,
// as a segmented control shows it. Each segment's id is the value it stands for.

#include <QString>
#include <QWidget>

#include <utility>
#include <vector>

class QButtonGroup;

namespace orvelo {

class SegmentedControl final : public QWidget {
    Q_OBJECT
public:
    SegmentedControl(const std::vector<std::pair<int, QString>>& segments, QWidget* parent = nullptr);

    // Announces the operator's clicks (idClicked); checking a segment in code does not.
    QButtonGroup& group() const { return *group_; }

private:
    QButtonGroup* group_;
};

}  // namespace orvelo
