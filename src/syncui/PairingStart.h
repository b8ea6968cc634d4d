#pragma once

// Starts a pairing from the Backup page. A pairing file this machine cannot read is replaced
// by the new pairing only once the operator agrees.

#include <functional>

namespace orvelo {

class ConfirmationPresenter;
class SyncEngine;

void startPairing(SyncEngine& engine, ConfirmationPresenter& confirmations, std::function<void()> begin);

}  // namespace orvelo
