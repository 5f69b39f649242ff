#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "link/Bridge.h"
#include "ports/Prompter.h"

namespace velto {

// Text appended to a failed call's label in the error box ("" for statuses without one).
std::string_view UsbStatusText(FtStatus status);

// The thin wrapper layer over the bridge: one open device, the two transport buffers, and an
// error box per failed call while error reporting is still on. One object per link, so several
// links can live side by side. The wrappers never raise; they return the status (or the byte
// count) and leave every decision to the caller.
class UsbTransport {
  public:
    static constexpr std::size_t kBufferSize = 65536;
    static constexpr std::size_t kEepromUserAreaSize = 64;

    UsbTransport(Bridge& bridge, Prompter& prompter);

    // Shows "Label - text..." as an error box when reporting is on and status is not 0.
    void ReportUsbError(std::string_view label, FtStatus status);

    FtStatus CountDevices();
    FtStatus ReadSerial(std::uint32_t index);
    FtStatus ReadDescription(std::uint32_t index);
    // The USB location of entry `index` ("1-4.2"), kept in UsbDeviceString.
    FtStatus ReadLocation(std::uint32_t index);
    FtStatus OpenBySerial(const std::string& serial);
    // Opens entry `index` of the device list: the one programmer chosen, whatever its serial.
    FtStatus OpenByIndex(std::uint32_t index);
    FtStatus CloseUsbDevice();
    // Reads `count` bytes into UsbInBuffer from index 0; returns the bytes read.
    std::uint32_t ReadUsbBuffer(std::uint32_t count);
    // Sends UsbOutBuffer bytes 0..count-1; returns the bytes written.
    std::uint32_t WriteUsbBuffer(std::uint32_t count);
    FtStatus GetUsbQueueStatus();
    FtStatus ReadEepromUserArea();
    FtStatus SetUsbLatency(std::uint8_t milliseconds);
    FtStatus SetUsbBitMode(std::uint8_t mask, std::uint8_t mode);

    // Transport state, as the link reads and fills it.
    std::vector<std::uint8_t> UsbInBuffer;
    std::vector<std::uint8_t> UsbOutBuffer;
    bool UsbErrorReporting = true;
    FtStatus UsbIoStatus = FT_OK;
    std::uint32_t UsbDeviceCount = 0;
    std::string UsbDeviceString;
    std::array<std::uint8_t, kEepromUserAreaSize> EepromUserArea{};
    std::uint32_t EepromUserAreaCount = 0;
    std::uint32_t UsbQueueCount = 0;

  private:
    // A device-list string from `query`, kept in UsbDeviceString cut to `limit` characters.
    FtStatus ReadDeviceString(std::string_view label,
                              FtStatus (Bridge::*query)(std::uint32_t, std::string&),
                              std::uint32_t index, std::size_t limit);

    Bridge& bridge_;
    Prompter& prompter_;
};

}  // namespace velto
