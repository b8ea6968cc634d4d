/*
 * Keeps the open sheet and target_ in step: a new target replaces the sheet, and a sheet closed by
 * the operator clears the target. Both ways end in targetChanged().
 */
#include "remote/TriggerTCEditModifier.h"

namespace orvelo {

void TriggerTCEditorDialogPresenter::present(const TriggerTCEditTarget& target, const QSet<QString>& taken,
                                             const TriggerTCCommit& onCommit, std::function<void()> closed) {
    dismiss();
    auto* sheet = new TriggerTCEditorView(target, taken, onCommit, receiver_, window_);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(sheet, &QDialog::finished, sheet, [closed = std::move(closed)] { closed(); });
    open_ = sheet;
    sheet->open();
}

void TriggerTCEditorDialogPresenter::dismiss() {
    // reject() emits finished, so a dismissed sheet runs its closed function too.
    if (open_) open_->reject();
}

TriggerTCEditModifier::TriggerTCEditModifier(TriggerTCEditPresenter& presenter, TakenTriggers takenTriggers,
                                             TriggerTCCommit onCommit, QObject* parent)
    : QObject(parent), presenter_(presenter), takenTriggers_(std::move(takenTriggers)), onCommit_(std::move(onCommit)) {
}

void TriggerTCEditModifier::setTarget(const std::optional<TriggerTCEditTarget>& target) {
    // Targets compare by row alone, so a new name or trigger for the open row doesn't reopen its
    // sheet.
    if (target == target_) return;
    const bool wasOpen = target_.has_value();
    target_ = target;
    // A sheet closed here reports its close after the target changed, and is ignored then.
    if (wasOpen) presenter_.dismiss();
    if (target_) {
        const QUuid itemID = target_->itemID;
        presenter_.present(*target_, takenTriggers_(itemID), onCommit_, [self = QPointer(this), itemID] {
            if (self) self->sheetClosed(itemID);
        });
    }
    emit targetChanged();
}

void TriggerTCEditModifier::sheetClosed(const QUuid& itemID) {
    // When row B replaces row A, A's sheet reports its close while target_ already holds B; the
    // mismatch keeps B's target.
    if (!target_ || target_->itemID != itemID) return;
    target_.reset();
    emit targetChanged();
}

}  // namespace orvelo
