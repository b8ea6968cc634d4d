/*
 * Creates the one shared notification object on its first use.
 */
#include "app/AppNotifier.h"

namespace orvelo {

AppNotifier& AppNotifier::shared() {
    static AppNotifier notifier;
    return notifier;
}

}  // namespace orvelo
