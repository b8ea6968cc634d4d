#pragma once

namespace orvelo {

// The control link's state as the sync engine drives it. Never written anywhere.
enum class SyncLinkState { disabled, searching, connecting, connected, lost };

}  // namespace orvelo
