#pragma once

// The trigger-timecode sheet of one playlist row: the operator types digits, sees the
// normalised timecode at the incoming LTC's rate, and sets it, clears the row's trigger
// or cancels. A window-modal dialog; "Set" (and Return) stays disabled while the typing
// holds no digit or another row already triggers at that timecode.

#include "remote/TriggerTCEditTarget.h"
#include "remote/TriggerTCNormalization.h"

#include <QDialog>
#include <QSet>

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace orvelo {

class LTCReceiver;

// Stores the row's new trigger, or clears it with none.
using TriggerTCCommit = std::function<void(const QUuid& itemID, const std::optional<QString>& tc)>;

class TriggerTCEditorView final : public QDialog {
    Q_OBJECT
public:
    static constexpr int kWidth = 360;
    static constexpr int kFieldWidth = 190;

    // `taken`: the triggers of every other row, fixed for the sheet's life.
    TriggerTCEditorView(TriggerTCEditTarget target, QSet<QString> taken, TriggerTCCommit onCommit,
                        const LTCReceiver& receiver, QWidget* parent);

    QLineEdit* field() const { return field_; }
    QLabel* statusLabel() const { return status_; }
    QPushButton* setButton() const { return set_; }
    // Null for a row without a trigger.
    QPushButton* clearButton() const { return clear_; }

private:
    std::optional<NormalizedTrigger> normalized() const;
    void refresh();
    void commit();
    void clearTrigger();

    const TriggerTCEditTarget target_;
    const QSet<QString> taken_;
    const TriggerTCCommit onCommit_;
    const LTCReceiver& receiver_;
    QLineEdit* field_;
    QLabel* status_;
    QPushButton* clear_ = nullptr;
    QPushButton* set_;
};

}  // namespace orvelo
