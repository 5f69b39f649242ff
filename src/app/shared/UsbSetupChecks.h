#pragma once

#include <vector>

#include "app/shared/SetupCheck.h"
#include "app/shared/SetupFacts.h"
#include "app/shared/UsbBridgeScan.h"

namespace velto::shared {

// The checks of the programmer's USB bridge, given the bridges found under the facts' root.
// With none plugged in, the driver and access checks say they could not look.

// An FT2232 (0403:6010) is plugged in.
SetupCheck CheckBridgePlugged(const std::vector<FoundBridge>& bridges);

// No kernel driver (ftdi_sio makes serial ports of both channels) holds an interface of a
// bridge. One that does is a warning: libftdi1 detaches it when it opens the bridge, given
// the access CheckUsbAccess looks at; the fix unbinds it for when that fails.
SetupCheck CheckKernelDriver(const std::vector<FoundBridge>& bridges);

// The user may read and write each bridge's /dev/bus/usb/BBB/DDD node, as libusb must.
SetupCheck CheckUsbAccess(const SetupFacts& facts, const std::vector<FoundBridge>& bridges);

}  // namespace velto::shared
