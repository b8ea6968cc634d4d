#include "app/EngineHooks.h"

namespace orvelo {

EngineHooks& EngineHooks::shared() {
    static EngineHooks hooks;
    return hooks;
}

}  // namespace orvelo
