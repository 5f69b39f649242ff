#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "slot/SlotBuildRecord.h"

namespace velto {

// Reads the device's section of DEVICES.INI (found in `programFolder` whatever the case of its
// name) into `data`, every key included, as an upload does before it builds. Nothing in `data`
// changes when the file or the section is missing or a value cannot be used; the result is
// then the user's message, naming the device and the key.
std::optional<std::string> ReadDeviceForUpload(const std::filesystem::path& programFolder,
                                               const std::string& deviceName,
                                               SlotBuildRecord& data);

class DeviceDatabase;

// The same from a database given as such (a file named with --devices): `data.Family` chooses
// the limits the values are checked against; messages name the database's file.
std::optional<std::string> ReadDeviceFrom(const DeviceDatabase& database,
                                          const std::string& deviceName, SlotBuildRecord& data);

// Why the device values in `data` cannot build a slot (a buffer size of 0, times that do not
// fit their header byte, hex texts that are no hex), or nothing when they can.
std::optional<std::string> DeviceDataFault(const SlotBuildRecord& data);

}  // namespace velto
