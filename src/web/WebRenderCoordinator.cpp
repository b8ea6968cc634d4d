#include "web/WebRenderCoordinator.h"

namespace orvelo {

void WebRenderCoordinator::stopAll() {}

}  // namespace orvelo
