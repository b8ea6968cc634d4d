/*
 * Puts a confirmation in front of pairing when the engine reports a problem with the pairing file;
 * otherwise pairing begins at once.
 */
#include "syncui/PairingStart.h"

#include "sync/SyncEngine.h"
#include "ui/ConfirmationPresenter.h"

namespace orvelo {

void startPairing(SyncEngine& engine, ConfirmationPresenter& confirmations, std::function<void()> begin) {
    if (!engine.pairingFileProblem()) {
        begin();
        return;
    }
    // The callback holds the engine by reference, so the engine must outlive the question.
    confirmations.confirm(
        {QStringLiteral("Replace the pairing file?"),
         QStringLiteral("This machine's pairing file cannot be read (%1). Pairing replaces it with the new pairing.")
             .arg(*engine.pairingFileProblem()),
         QStringLiteral("Replace and Pair")},
        [&engine, begin = std::move(begin)](bool confirmed) {
            // Declining leaves the file as it is and never calls begin.
            if (!confirmed) return;
            engine.replaceUnreadablePairingFile();
            begin();
        });
}

}  // namespace orvelo
