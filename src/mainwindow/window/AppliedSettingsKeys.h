#pragma once

// Settings applied from a project document or from the Primary reach the engine here:
// each group whose key prefix appears among the applied keys re-runs its push once.

#include <QStringList>

namespace orvelo {

struct WindowControlHooks;

void dispatchAppliedKeys(const QStringList& keys, const WindowControlHooks& hooks);

}  // namespace orvelo
