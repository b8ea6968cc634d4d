#pragma once

// The countdown as it takes over a whole display: the live picture, and for the first six
// seconds after each showing a hint at the bottom telling the operator how to leave.

#include "core/AppTime.h"

#include <QWidget>

#include <chrono>
#include <optional>

class QVariantAnimation;

namespace orvelo {

class CountdownDisplayView;
class CountdownEngine;
class CountdownHint;

class CountdownFullScreenView final : public QWidget {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kHintShown{6000};
    static constexpr std::chrono::milliseconds kHintFade{1000};

    explicit CountdownFullScreenView(CountdownEngine& engine, QWidget* parent = nullptr);
    ~CountdownFullScreenView() override;

    // True from each showing until the fade begins.
    bool showHint() const { return showHint_; }
    QWidget* hint() const;
    double hintOpacity() const;

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void beginHintFade();
    void placeHint();

    CountdownDisplayView* picture_;
    CountdownHint* hint_;
    QVariantAnimation* fade_;
    bool showHint_ = true;
    std::optional<Scheduler::TaskId> hideHint_;
};

}  // namespace orvelo
