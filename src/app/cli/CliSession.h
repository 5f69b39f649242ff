#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "app/cli/CliCommand.h"
#include "app/cli/CliPorts.h"
#include "app/cli/TerminalProgress.h"
#include "app/cli/TerminalPrompter.h"
#include "app/shared/IspFirmwareUpdater.h"
#include "app/shared/LinkSelection.h"
#include "window/MainWindowController.h"

namespace velto::cli {

// The window core driven from the command line: the same controls, handlers and commands as
// the desktop window, with questions on the terminal, a progress bar on stderr and no window.
class CliSession {
  public:
    // `link` may be null for work without a programmer (a slot built offline). With
    // `devicesFile` the device database is that file instead of the program folder's.
    CliSession(CliContext& ctx, shared::LinkSelection* link, bool assumeYes,
               const std::optional<std::filesystem::path>& devicesFile = std::nullopt);
    ~CliSession();
    CliSession(const CliSession&) = delete;
    CliSession& operator=(const CliSession&) = delete;

    MainWindowController& Controller() { return *controller_; }
    CommandPrompter& Prompts() { return prompter_; }
    KeptClipboard& Clip() { return clipboard_; }

    // With --update-firmware: a firmware update that identification offers is taken.
    void AllowFirmwareUpdate(bool allowed) { terminal_.SetFirmwareUpdateAllowed(allowed); }
    // Read as the "Read" button does. True when a programmer was read and listed.
    bool Read();
    // The window's first display as the desktop runs it after Read: the settings file into
    // the controls, then the layout for the programmer type.
    void Show();
    // Without a programmer: the folders a Read would choose, and the geometry of `type`.
    void Offline(std::uint8_t programmerType);

  private:
    std::unique_ptr<Bridge> offlineBridge_;
    std::unique_ptr<Clock> offlineClock_;
    TerminalPrompter terminal_;
    CommandPrompter prompter_;
    ProgrammerLink link_;
    TerminalProgressFactory progress_;
    TerminalTypeDialog typeDialog_;
    shared::IspFirmwareUpdater updater_;
    KeptClipboard clipboard_;
    CliShell shell_;
    // A program folder of links to the real one's files, with DEVICES.INI replaced.
    std::filesystem::path deviceFolder_;
    FolderRule folders_;
    std::unique_ptr<MainWindowController> controller_;
};

}  // namespace velto::cli
