#pragma once

// A group that opens and closes under its title line: the arrow and a click anywhere on
// the title line toggle it. It starts closed; whether it is open is view state only.

#include <QWidget>

class QLabel;
class QToolButton;

namespace orvelo {

class DisclosureGroup final : public QWidget {
    Q_OBJECT
public:
    // Takes the content over; it shows only while the group is open.
    explicit DisclosureGroup(QWidget* content, QWidget* parent = nullptr);

    QString title() const;
    void setTitle(const QString& title);
    bool isExpanded() const { return expanded_; }
    void setExpanded(bool expanded);
    void toggle() { setExpanded(!expanded_); }
    // The whole title line, which a click toggles.
    QWidget* titleLine() const { return titleLine_; }

signals:
    void expandedChanged(bool expanded);

private:
    QWidget* titleLine_;
    QToolButton* arrow_;
    QLabel* title_;
    QWidget* content_;
    bool expanded_ = false;
};

}  // namespace orvelo
