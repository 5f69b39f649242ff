#include "link/UsbTransport.h"

#include <array>

namespace velto {

namespace {

// Indexed by status 1..17; the texts for 8 and 9 have no dash, as the driver layer always had.
constexpr std::array<std::string_view, 18> kStatusTexts{
    "",
    " - Invalid handle...",
    " - Device not found...",
    " - Device not opened...",
    " - General IO error...",
    " - Insufficient resources...",
    " - Invalid parameter...",
    " - Invalid baud rate...",
    " Device not opened for erase...",
    " Device not opened for write...",
    " - Failed to write...",
    " - EEPROM read failed...",
    " - EEPROM write failed...",
    " - EEPROM erase failed...",
    " - EEPROM not present...",
    " - EEPROM not programmed...",
    " - Invalid arguments...",
    " - Other error ...",
};

constexpr std::size_t kSerialTextLimit = 16;
constexpr std::size_t kDescriptionTextLimit = 64;
// The open-by-serial buffer holds 50 bytes including the terminating NUL.
constexpr std::size_t kOpenSerialLimit = 49;

}  // namespace

std::string_view UsbStatusText(FtStatus status) {
    return status < kStatusTexts.size() ? kStatusTexts[status] : std::string_view{};
}

UsbTransport::UsbTransport(Bridge& bridge, Prompter& prompter)
    : UsbInBuffer(kBufferSize, 0),
      UsbOutBuffer(kBufferSize, 0),
      bridge_(bridge),
      prompter_(prompter) {}

void UsbTransport::ReportUsbError(std::string_view label, FtStatus status) {
    if (!UsbErrorReporting || status == FT_OK) {
        return;
    }
    std::string text(label);
    text += UsbStatusText(status);
    prompter_.ShowError(text);
}

FtStatus UsbTransport::CountDevices() {
    // A failed query counts as no devices rather than leaving an earlier count behind.
    std::uint32_t count = 0;
    const FtStatus status = bridge_.GetDeviceCount(count);
    UsbDeviceCount = status == FT_OK ? count : 0;
    ReportUsbError("GetFTDeviceCount", status);
    return status;
}

FtStatus UsbTransport::ReadDeviceString(std::string_view label,
                                        FtStatus (Bridge::*query)(std::uint32_t, std::string&),
                                        std::uint32_t index, std::size_t limit) {
    std::string text;
    const FtStatus status = (bridge_.*query)(index, text);
    if (status == FT_OK) {
        UsbDeviceString = text.substr(0, limit);
    }
    ReportUsbError(label, status);
    return status;
}

FtStatus UsbTransport::ReadSerial(std::uint32_t index) {
    return ReadDeviceString("GetFTDeviceSerialNo", &Bridge::GetSerialNumber, index,
                            kSerialTextLimit);
}

FtStatus UsbTransport::ReadDescription(std::uint32_t index) {
    return ReadDeviceString("GetFTDeviceDescription", &Bridge::GetDescription, index,
                            kDescriptionTextLimit);
}

FtStatus UsbTransport::ReadLocation(std::uint32_t index) {
    return ReadDeviceString("GetFTDeviceLocation", &Bridge::GetLocation, index,
                            kDescriptionTextLimit);
}

FtStatus UsbTransport::OpenByIndex(std::uint32_t index) {
    const FtStatus status = bridge_.OpenByIndex(index);
    ReportUsbError("Open_USB_Device_By_Index", status);
    return status;
}

FtStatus UsbTransport::OpenBySerial(const std::string& serial) {
    const FtStatus status = bridge_.OpenBySerialNumber(serial.substr(0, kOpenSerialLimit));
    ReportUsbError("Open_USB_Device_By_Serial_Number", status);
    return status;
}

namespace {

// A transfer never reaches past the 64 KiB transport buffers.
std::uint32_t WithinBuffer(std::uint32_t count) {
    return count > UsbTransport::kBufferSize ? static_cast<std::uint32_t>(UsbTransport::kBufferSize)
                                             : count;
}

}  // namespace

FtStatus UsbTransport::CloseUsbDevice() {
    const FtStatus status = bridge_.Close();
    ReportUsbError("FT_Close", status);
    return status;
}

std::uint32_t UsbTransport::ReadUsbBuffer(std::uint32_t count) {
    std::uint32_t got = 0;
    UsbIoStatus = bridge_.Read(UsbInBuffer.data(), WithinBuffer(count), got);
    ReportUsbError("FT_Read", UsbIoStatus);
    return got;
}

std::uint32_t UsbTransport::WriteUsbBuffer(std::uint32_t count) {
    std::uint32_t put = 0;
    UsbIoStatus = bridge_.Write(UsbOutBuffer.data(), WithinBuffer(count), put);
    ReportUsbError("FT_Write", UsbIoStatus);
    return put;
}

FtStatus UsbTransport::GetUsbQueueStatus() {
    const FtStatus status = bridge_.GetQueueStatus(UsbQueueCount);
    ReportUsbError("FT_GetQueueStatus", status);
    return status;
}

FtStatus UsbTransport::ReadEepromUserArea() {
    EepromUserAreaCount = 0;
    const FtStatus status =
        bridge_.ReadEepromUserArea(EepromUserArea.data(), kEepromUserAreaSize, EepromUserAreaCount);
    if (EepromUserAreaCount > kEepromUserAreaSize) {
        EepromUserAreaCount = kEepromUserAreaSize;
    }
    ReportUsbError("FT_EE_UARead ", status);
    return status;
}

FtStatus UsbTransport::SetUsbLatency(std::uint8_t milliseconds) {
    const FtStatus status = bridge_.SetLatencyTimer(milliseconds);
    ReportUsbError("FT_SetLatencyTimer ", status);
    return status;
}

FtStatus UsbTransport::SetUsbBitMode(std::uint8_t mask, std::uint8_t mode) {
    const FtStatus status = bridge_.SetBitMode(mask, mode);
    ReportUsbError("FT_SetBitMode ", status);
    return status;
}

}  // namespace velto
