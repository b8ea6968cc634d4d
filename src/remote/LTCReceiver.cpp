#include "remote/LTCReceiver.h"

namespace orvelo {

LTCReceiver& LTCReceiver::shared() {
    static LTCReceiver receiver;
    return receiver;
}

void LTCReceiver::start() { started_ = true; }

}  // namespace orvelo
