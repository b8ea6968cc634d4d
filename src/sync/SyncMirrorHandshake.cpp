#include "sync/SyncMirror.h"

namespace orvelo {}  // namespace orvelo
