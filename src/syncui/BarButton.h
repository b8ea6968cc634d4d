#pragma once

// The mirror-mode bar's push button: its label padded 10 points left and right and 4 above
// and below, bordered, or filled with the accent colour when prominent; a click calls its
// action.

#include <QPushButton>

#include <functional>

namespace orvelo {

class BarButton : public QPushButton {
    Q_OBJECT
public:
    BarButton(const QString& label, bool prominent, std::function<void()> action, QWidget* parent = nullptr);

    bool isProminent() const { return prominent_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    // What a click does; a hold button's click may do nothing.
    virtual void clickAction();
    void runAction() const;

private:
    bool prominent_;
    std::function<void()> action_;
};

}  // namespace orvelo
