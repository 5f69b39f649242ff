#include "app/shared/SetupDoctor.h"

#include "app/shared/ProgramFolderChecks.h"
#include "app/shared/UdevRuleCheck.h"
#include "app/shared/UsbBridgeScan.h"
#include "app/shared/UsbSetupChecks.h"
#include "app/shared/WindowPlatformCheck.h"

namespace velto::shared {

std::vector<SetupCheck> RunSetupChecks(const SetupFacts& facts) {
    const std::vector<FoundBridge> bridges = FindBridges(facts.root);
    return {
        CheckBridgePlugged(bridges),
        CheckUdevRule(facts),
        CheckKernelDriver(bridges),
        CheckUsbAccess(facts, bridges),
        CheckProgramFiles(facts.programFolder),
        CheckFirmwareFiles(facts),
        CheckSettingsFolder(facts),
        CheckWindowPlatform(facts),
    };
}

}  // namespace velto::shared
