#include "web/WebRenderCoordinator.h"

namespace orvelo {

void WebRenderCoordinator::reconcile(const std::optional<Target>& current, const std::optional<Target>& next) {
    current_ = current;
    next_ = next;
}

void WebRenderCoordinator::stopAll() {}

}  // namespace orvelo
