#pragma once

// Presents the trigger-timecode sheet while a target is set, and sets the target back to
// none when the sheet closes. The main window gives it the triggers every other row holds
// and the function that stores a row's trigger; the sheet itself opens through a presenter,
// so that tests can answer it.

#include "remote/TriggerTCEditTarget.h"
#include "remote/TriggerTCEditorView.h"

#include <QObject>
#include <QPointer>
#include <QSet>

#include <functional>
#include <optional>

namespace orvelo {

class TriggerTCEditPresenter {
public:
    virtual ~TriggerTCEditPresenter() = default;
    // Opens the sheet without blocking; `closed` runs once when it has closed, by any button.
    virtual void present(const TriggerTCEditTarget& target, const QSet<QString>& taken, const TriggerTCCommit& onCommit,
                         std::function<void()> closed) = 0;
    // Closes the open sheet, if any, without a commit.
    virtual void dismiss() = 0;
};

// The sheet as a window-modal TriggerTCEditorView over a window.
class TriggerTCEditorDialogPresenter final : public TriggerTCEditPresenter {
public:
    TriggerTCEditorDialogPresenter(QWidget* window, const LTCReceiver& receiver)
        : window_(window), receiver_(receiver) {}

    void present(const TriggerTCEditTarget& target, const QSet<QString>& taken, const TriggerTCCommit& onCommit,
                 std::function<void()> closed) override;
    void dismiss() override;

private:
    QWidget* window_;
    const LTCReceiver& receiver_;
    QPointer<TriggerTCEditorView> open_;
};

class TriggerTCEditModifier final : public QObject {
    Q_OBJECT
public:
    // The triggers of every row but the given one.
    using TakenTriggers = std::function<QSet<QString>(const QUuid& itemID)>;

    TriggerTCEditModifier(TriggerTCEditPresenter& presenter, TakenTriggers takenTriggers, TriggerTCCommit onCommit,
                          QObject* parent = nullptr);

    const std::optional<TriggerTCEditTarget>& target() const { return target_; }
    // Opens the sheet for the target (another row's open sheet closes first); none closes it.
    void setTarget(const std::optional<TriggerTCEditTarget>& target);

signals:
    void targetChanged();

private:
    void sheetClosed(const QUuid& itemID);

    TriggerTCEditPresenter& presenter_;
    TakenTriggers takenTriggers_;
    TriggerTCCommit onCommit_;
    std::optional<TriggerTCEditTarget> target_;
};

}  // namespace orvelo
