#pragma once

// Follows the mirror lock for a view: the views a following Backup must not touch are dimmed
// and disabled while it holds.

#include <QObject>

#include <functional>

namespace orvelo {

class AppSettings;
class SyncEngine;
class SyncMirror;

// Calls `apply` with whether the lock holds, at once and on every change of what it reads;
// the connections end with `context`.
void watchMirrorLock(QObject* context, AppSettings& settings, SyncEngine& engine, SyncMirror& mirror,
                     std::function<void(bool locked)> apply);

}  // namespace orvelo
