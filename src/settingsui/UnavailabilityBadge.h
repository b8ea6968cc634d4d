#pragma once

// The capsule beside a section's title that says the attached output lacks the section's
// feature: orange caption text on an orange-tinted capsule. The section that shows it
// also disables its controls (without changing their settings) and explains in its footer.

#include <QColor>
#include <QLabel>

class QHBoxLayout;

namespace orvelo {

class UnavailabilityBadge final : public QLabel {
    Q_OBJECT
public:
    explicit UnavailabilityBadge(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The dark appearance's system orange, for features and states that need attention.
QColor attentionOrange();

// A section's header row: the title in the headline style and, 8 points right of it, the
// badge, hidden until the section's feature is found missing.
struct BadgedHeader {
    QWidget* row;
    QLabel* title;
    UnavailabilityBadge* badge;
};
BadgedHeader badgedHeader(const QString& title, QWidget* parent);

}  // namespace orvelo
