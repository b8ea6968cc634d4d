#pragma once

// The mirror-mode banner's title: a plain button whose face is a row of the 10-point state
// dot, the title text and, on the Backup, the attention text. Clicks anywhere on the face
// reach the button; over the attention text the tooltip is the attention list.

#include <QAbstractButton>

class QLabel;

namespace orvelo {

class StatusDot;

class BannerTitleButton final : public QAbstractButton {
    Q_OBJECT
public:
    explicit BannerTitleButton(QWidget* parent = nullptr);

    StatusDot* dot() const { return dot_; }
    QLabel* title() const { return title_; }
    QLabel* attention() const { return attention_; }

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    StatusDot* dot_;
    QLabel* title_;
    QLabel* attention_;
};

}  // namespace orvelo
