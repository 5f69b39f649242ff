#pragma once

#include <string>

#include "app/shared/SetupCheck.h"
#include "app/shared/SetupFacts.h"

namespace velto::shared {

// The rule the loader ships (packaging/linux/60-velto-loader.rules), for the fix command.
inline constexpr const char* kUdevRuleLine =
    "SUBSYSTEM==\"usb\", ENV{DEVTYPE}==\"usb_device\", ATTRS{idVendor}==\"0403\", "
    "ATTRS{idProduct}==\"6010\", MODE=\"0660\", GROUP=\"plugdev\", TAG+=\"uaccess\"";
inline constexpr const char* kUdevRuleFile = "60-velto-loader.rules";

// True when one rule (a line of a rules file) matches the bridge's vendor and product and
// hands its device node to someone: MODE, GROUP, OWNER or the uaccess tag.
bool RuleGrantsBridgeAccess(const std::string& rule);

// A udev rule in force gives access to the bridge: one of the rule folders udev reads holds a
// file with such a rule, not hidden by a file of the same name in a folder read before it.
SetupCheck CheckUdevRule(const SetupFacts& facts);

}  // namespace velto::shared
