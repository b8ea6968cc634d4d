#include "app/EngineHooks.h"

#include "engine/player_api.h"

namespace orvelo {

int engineGenlockStatus(const QString& outputStableId, char* buffer, int bufferSize) {
    return int(zk_get_genlock_status(outputStableId.toUtf8().constData(), buffer, bufferSize));
}

}  // namespace orvelo
