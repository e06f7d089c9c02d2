/*
 * Turns the power-state byte and the phone-kind byte of a status block into English names, with a
 * catch-all name for any value outside the listed cases.
 */
#include "devices/DeviceInfo.h"

namespace devices {

const char* PowerStateName(uint8_t powerState) {
    switch (powerState) {
        case 0:
            return "powered";
        case 1:
            return "charging";
        case 2:
            return "battery";
        default:
            return "unknown";
    }
}

const char* PhoneKindName(uint8_t phoneKind) {
    switch (phoneKind) {
        case 1:
            return "iPhone";
        case 2:
            return "Samsung";
        case 3:
            return "other phone";
        default:
            return "none";
    }
}

}  // namespace devices
