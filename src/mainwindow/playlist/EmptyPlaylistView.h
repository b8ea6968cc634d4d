#pragma once

// What the playlist column shows while the playlist has no rows: a film symbol and two
// lines telling the operator how to bring clips in.

#include <QWidget>

class QLabel;

namespace orvelo {

class EmptyPlaylistView final : public QWidget {
    Q_OBJECT
public:
    explicit EmptyPlaylistView(QWidget* parent = nullptr);

    QLabel* titleLabel() const { return title_; }
    QLabel* hintLabel() const { return hint_; }

private:
    QLabel* title_;
    QLabel* hint_;
};

}  // namespace orvelo
