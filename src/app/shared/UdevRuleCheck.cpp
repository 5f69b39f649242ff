#include "app/shared/UdevRuleCheck.h"

#include <array>
#include <fstream>
#include <map>
#include <regex>
#include <system_error>

#include "app/shared/UsbBridgeScan.h"

namespace velto::shared {

namespace {

// The folders udev reads rules from; a file hides any of the same name in the folders after it.
constexpr std::array<const char*, 4> kRuleFolders{"/etc/udev/rules.d", "/run/udev/rules.d",
                                                  "/usr/lib/udev/rules.d", "/lib/udev/rules.d"};

std::string FolderList() {
    std::string list;
    for (const char* folder : kRuleFolders) {
        list += (list.empty() ? "" : ", ") + std::string(folder);
    }
    return list;
}

// `{attribute}=="value"` (ATTR or ATTRS) or `ENV{envKey}=="value"`, letter case ignored.
std::regex KeyMatch(const char* attribute, const char* envKey, const char* value) {
    return std::regex(
        std::string("(\\{") + attribute + "\\}|ENV\\{" + envKey + "\\})\\s*==\\s*\"" + value + "\"",
        std::regex::icase | std::regex::optimize);
}

// The rules of a file, one per element: comments dropped, continued lines joined.
std::vector<std::string> RulesOf(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::vector<std::string> rules;
    std::string rule;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\\') {
            rule += line.substr(0, line.size() - 1);
            continue;
        }
        rule += line;
        const std::size_t start = rule.find_first_not_of(" \t");
        if (start != std::string::npos && rule[start] != '#') {
            rules.push_back(rule);
        }
        rule.clear();
    }
    return rules;
}

bool FileGrantsBridgeAccess(const std::filesystem::path& file) {
    for (const std::string& rule : RulesOf(file)) {
        if (RuleGrantsBridgeAccess(rule)) {
            return true;
        }
    }
    return false;
}

struct RuleFile {
    std::filesystem::path systemPath;  // as udev sees it
    std::filesystem::path readPath;    // under the facts' root
};

std::string FixCommand() {
    return std::string("echo '") + kUdevRuleLine + "' | sudo tee /etc/udev/rules.d/" +
           kUdevRuleFile +
           " && sudo udevadm control --reload-rules && sudo udevadm trigger, then unplug the "
           "programmer and plug it in again";
}

}  // namespace

bool RuleGrantsBridgeAccess(const std::string& rule) {
    static const std::regex vendor = KeyMatch("idVendor", "ID_VENDOR_ID", kBridgeVendorId);
    static const std::regex product = KeyMatch("idProduct", "ID_MODEL_ID", kBridgeProductId);
    static const std::regex grants(R"((MODE|GROUP|OWNER)\s*:?=|TAG\s*\+=\s*"uaccess")");
    return std::regex_search(rule, vendor) && std::regex_search(rule, product) &&
           std::regex_search(rule, grants);
}

SetupCheck CheckUdevRule(const SetupFacts& facts) {
    // Every rule file by name, each in the first folder that holds it, as udev reads them.
    std::map<std::string, RuleFile> inForce;
    std::vector<RuleFile> hidden;
    for (const char* folder : kRuleFolders) {
        std::error_code error;
        for (std::filesystem::directory_iterator it(facts.UnderRoot(folder), error), end;
             !error && it != end; it.increment(error)) {
            const std::string name = it->path().filename().string();
            if (it->path().extension() != ".rules") {
                continue;
            }
            RuleFile file{std::filesystem::path(folder) / name, it->path()};
            if (inForce.contains(name)) {
                hidden.push_back(file);
            } else {
                inForce.emplace(name, file);
            }
        }
    }
    for (const auto& [name, file] : inForce) {
        if (FileGrantsBridgeAccess(file.readPath)) {
            return {"udev-rule", CheckStatus::Ok,
                    file.systemPath.string() + " gives access to " + kBridgeVendorId + ":" +
                        kBridgeProductId};
        }
    }
    for (const RuleFile& file : hidden) {
        if (FileGrantsBridgeAccess(file.readPath)) {
            const RuleFile& hiding = inForce.at(file.systemPath.filename().string());
            return {"udev-rule", CheckStatus::Problem,
                    hiding.systemPath.string() + " hides " + file.systemPath.string() +
                        ", the rule that gives access to " + kBridgeVendorId + ":" +
                        kBridgeProductId,
                    "sudo rm " + hiding.systemPath.string() +
                        " && sudo udevadm control --reload-rules && sudo udevadm trigger"};
        }
    }
    std::string message = std::string("no udev rule gives access to ") + kBridgeVendorId + ":" +
                          kBridgeProductId + " (looked in " + FolderList() + ")";
    if (const auto ours = inForce.find(kUdevRuleFile); ours != inForce.end()) {
        message = ours->second.systemPath.string() + " does not give access to " + kBridgeVendorId +
                  ":" + kBridgeProductId;
    }
    return {"udev-rule", CheckStatus::Problem, message, FixCommand()};
}

}  // namespace velto::shared
