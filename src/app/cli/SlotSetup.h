#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "app/cli/CliCommand.h"
#include "app/cli/CommandLine.h"
#include "ports/CommandOutcome.h"
#include "window/MainWindowController.h"

namespace velto::cli {

// The option flags of the commands that build a slot; each sets its option through the
// window's slot option actions, so the window's option rules apply. Unset flags leave the
// option as the settings file (and profile) made it.
struct SlotOptionFlags {
    std::optional<bool> matchId;
    std::optional<bool> highVoltage;
    std::optional<bool> programId;
    std::optional<bool> verifyConfig;
    std::optional<bool> vdd33;
    std::optional<bool> bulkErase;
    bool preserveData = false;
    bool preserveBoot = false;
    bool maskUnused = false;
    std::optional<std::string> ops;
    std::optional<int> limit;
    std::optional<int> ledRepeat;
};

// What a slot is built from: the HEX file, the device and the description, and where the
// starting state comes from.
struct SlotSource {
    std::string hexFile;
    std::string device;
    std::optional<std::string> family;
    std::string description;
    std::optional<std::string> profile;
};

// Adds --device, --family, --description, --profile and every option flag. A slot cannot be
// built without a description, so --device and --description are required.
void AddSlotOptions(CLI::App& app, SlotSource& source, SlotOptionFlags& flags);

// Checks what can be checked before the programmer is read: a description longer than a
// slot holds is bad usage (2), and is refused rather than cut; a HEX file, profile or device
// database that cannot be read is a failure (1). Nothing when all is well; otherwise the exit
// status, after a line on stderr.
std::optional<int> CheckSlotSource(CliContext& ctx, std::string_view command,
                                   const SlotSource& source,
                                   const std::optional<std::string>& devices);

// The help lines of those options.
void PrintSlotOptionsHelp(std::ostream& out);

// Puts the slot's source into the window as a user would: the profile (after the settings
// file), the family and device, the option flags, the HEX file and the description. 0 when
// ready; otherwise the exit status, after a line on stderr (2: an unknown device or family,
// with the family's devices listed).
int SetUpSlot(CliContext& ctx, MainWindowController& form, const SlotSource& source,
              const SlotOptionFlags& flags, const std::string& command);

// A grid row chosen by slot number (1-based, as listed); 0 when it is no slot of the list,
// after a line on stderr.
std::int32_t SelectSlotRow(CliContext& ctx, MainWindowController& form, int slot,
                           const std::string& command);

// Exit status for how a window command ended.
int ExitFor(CommandOutcome outcome);

}  // namespace velto::cli
