/*
 * Keeps one sheet in step with the view state's web-page target: a new target replaces the open
 * sheet, and a sheet that closes by itself clears the target. openID_ joins the two directions, as
 * it names the target whose sheet is open and so tells a current close from a late one.
 */
#include "mainwindow/playlist/WebPageEditModifier.h"

#include "mainwindow/PlaylistViewState.h"

namespace orvelo {

void WebPageEditorDialogPresenter::present(const WebPageEditTarget& target, const WebPageCommit& onCommit,
                                           std::function<void()> closed) {
    dismiss();
    auto* sheet = new WebPageEditorView(target, onCommit, window_);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(sheet, &QDialog::finished, sheet, [closed = std::move(closed)] { closed(); });
    open_ = sheet;
    sheet->open();
}

void WebPageEditorDialogPresenter::dismiss() {
    if (open_) open_->reject();
}

WebPageEditModifier::WebPageEditModifier(PlaylistViewState& state, WebPageEditPresenter& presenter,
                                         WebPageCommit onCommit, QObject* parent)
    : QObject(parent), state_(state), presenter_(presenter), onCommit_(std::move(onCommit)) {
    connect(&state_, &PlaylistViewState::webPageEditTargetChanged, this, &WebPageEditModifier::followTarget);
    followTarget();
}

void WebPageEditModifier::followTarget() {
    const std::optional<WebPageEditTarget>& target = state_.webPageEditTarget();
    // A change signal with the same id leaves the open sheet, and what is typed in it, alone.
    if (target && openID_ == target->id) return;
    // A sheet closed here reports its close after the target changed, and is ignored then.
    if (std::exchange(openID_, std::nullopt)) presenter_.dismiss();
    if (!target) return;
    const QUuid id = target->id;
    openID_ = id;
    presenter_.present(*target, onCommit_, [self = QPointer(this), id] {
        if (self) self->sheetClosed(id);
    });
}

void WebPageEditModifier::sheetClosed(const QUuid& targetID) {
    if (openID_ != targetID) return;
    // Reset before the target is cleared: that change can lead back into followTarget(), which
    // then finds no open id and does not dismiss the sheet again.
    openID_.reset();
    const std::optional<WebPageEditTarget>& target = state_.webPageEditTarget();
    if (target && target->id == targetID) state_.setWebPageEditTarget(std::nullopt);
}

}  // namespace orvelo
