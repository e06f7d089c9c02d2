#pragma once
// What sets one kind of device apart from the others, as one row of data:
// the type codes it has by link, its trace texts, how its event readers and
// reload timer behave, what the main window does with it, and how to make
// its wire-side device. Each kind defines its row in its own folder
// (devices/<kind>/); devices/DeviceKinds.h lists the rows and finds them.
//
// The device catalogue (hid/Catalog.h) keeps what identifies a product on
// the bus (vendor and product ids, pages, key and light counts); this row
// keeps what the program does with the kind.
#include <array>
#include <memory>

#include "hid/Catalog.h"

namespace devices {

class CDevice;

struct KindTraits {
    hid::DeviceKind kind;
    // The kind's name in the tool's commands and in the demo device names
    // ("mouse", "keyboard", "mousepad", "headset").
    const char* name;
    hid::DeviceTypeCode cableType;
    hid::DeviceTypeCode receiverType;  // 0: the kind has no receiver

    // Trace lines of the connection code (nullptr: none).
    const char* addTrace;
    const char* removeTrace;
    const char* lostTrace;

    // Event readers: the delay of the reload timer a 0x401 event starts, how
    // long a stopping reader is waited for and the line it writes, and the
    // line the lighting thread writes when it stops.
    int reloadDelayMs;
    int readerGraceMs;
    const char* readerStopTrace;
    const char* lightStopTrace;

    // What the main window does with devices of the kind: pause their status
    // polling while it is hidden, pass them the light-control status, let
    // them reload their texts on a language change.
    bool pausesWhenHidden;
    bool takesLightControlStatus;
    bool reloadsTexts;

    // The factory profile in the default data folder.
    const char* defaultProfileFile;

    // Synchronised lighting: the kind's mode index for each common effect
    // (0 breathing, 1 static, 2 blink, 3 spectrum, 4 off).
    std::array<int, 5> syncModes;

    std::unique_ptr<CDevice> (*make)();

    bool HasReceiver() const { return receiverType != 0; }
    bool HasTypeCode(hid::DeviceTypeCode code) const {
        return code == cableType || (receiverType != 0 && code == receiverType);
    }
    // The catalogue row of the kind.
    const hid::DeviceCatalogEntry& Catalog() const { return hid::DeviceCatalog()[size_t(kind)]; }
};

}  // namespace devices
