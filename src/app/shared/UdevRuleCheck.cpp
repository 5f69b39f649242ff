#include "app/shared/UdevRuleCheck.h"

#include <grp.h>
#include <pwd.h>

#include <algorithm>
#include <array>
#include <cstdio>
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

// What the file's rules for the bridge hand out together: later assignments override earlier
// ones, as udev applies them.
std::optional<UdevGrant> FileGrant(const std::filesystem::path& file) {
    std::optional<UdevGrant> merged;
    for (const std::string& rule : RulesOf(file)) {
        const std::optional<UdevGrant> grant = BridgeRuleGrant(rule);
        if (!grant) {
            continue;
        }
        UdevGrant& into = merged ? *merged : merged.emplace();
        if (!grant->owner.empty()) {
            into.owner = grant->owner;
        }
        if (!grant->group.empty()) {
            into.group = grant->group;
        }
        if (grant->mode) {
            into.mode = grant->mode;
        }
        into.uaccess = into.uaccess || grant->uaccess;
    }
    return merged;
}

bool InGroup(const UserIdentity& user, gid_t group) {
    return user.gid == group ||
           std::find(user.groups.begin(), user.groups.end(), group) != user.groups.end();
}

std::string ReloadCommand() {
    return "sudo udevadm control --reload-rules";
}

// What was found for the user, and what a fix for it must do: grant the user access.
SetupCheck NotGranted(const SetupFacts& facts, const BridgeRule& rule) {
    const std::string user = UserNameOf(facts.user.uid);
    const GrantVerdict verdict = JudgeGrant(rule.grant, facts.user);
    std::string message = rule.file.string() + " gives 0403:6010 " + verdict.how;
    if (rule.grant.group.empty()) {
        return {"udev-rule", CheckStatus::Problem, message + ", not to " + user,
                InstallRuleCommands(),
                "writes the loader's rule (the uaccess tag and group plugdev), makes udev read it "
                "and applies it to a bridge plugged in"};
    }
    message += ", and " + user + " is not in it";
    std::vector<std::string> fix;
    const bool groupMissing = ::getgrnam(rule.grant.group.c_str()) == nullptr;
    if (groupMissing) {
        message = rule.file.string() + " gives 0403:6010 to group " + rule.grant.group +
                  ", which this system does not have";
        fix.push_back("sudo groupadd --system " + rule.grant.group);
    }
    fix.push_back("sudo usermod -aG " + rule.grant.group + " " + user);
    if (groupMissing) {
        fix.push_back(TriggerBridgeCommand());
    }
    return {"udev-rule", CheckStatus::Problem, message, fix,
            "a new group counts from the next login: log out and in again"};
}

}  // namespace

mode_t UdevGrant::EffectiveMode() const {
    if (mode) {
        return *mode;
    }
    if (!group.empty()) {
        return 0660;
    }
    return owner.empty() ? 0664 : 0600;
}

std::optional<UdevGrant> BridgeRuleGrant(const std::string& rule) {
    static const std::regex vendor = KeyMatch("idVendor", "ID_VENDOR_ID", kBridgeVendorId);
    static const std::regex product = KeyMatch("idProduct", "ID_MODEL_ID", kBridgeProductId);
    static const std::regex assignment(R"((^|[\s,])(MODE|GROUP|OWNER)\s*:?=\s*"([^"]*)\")");
    static const std::regex uaccess(R"(TAG\s*\+=\s*"uaccess")");
    if (!std::regex_search(rule, vendor) || !std::regex_search(rule, product)) {
        return std::nullopt;
    }
    UdevGrant grant;
    bool grantsSomething = false;
    for (std::sregex_iterator it(rule.begin(), rule.end(), assignment), end; it != end; ++it) {
        const std::string key = (*it)[2];
        const std::string value = (*it)[3];
        grantsSomething = true;
        if (key == "MODE") {
            try {
                grant.mode = static_cast<mode_t>(std::stoul(value, nullptr, 8) & 07777);
            } catch (const std::exception&) {
                grant.mode.reset();
            }
        } else if (key == "GROUP") {
            grant.group = value;
        } else {
            grant.owner = value;
        }
    }
    grant.uaccess = std::regex_search(rule, uaccess);
    if (!grantsSomething && !grant.uaccess) {
        return std::nullopt;
    }
    return grant;
}

GrantVerdict JudgeGrant(const UdevGrant& grant, const UserIdentity& user) {
    const mode_t mode = grant.EffectiveMode();
    const std::string modeText = " (mode " + ModeText(mode) + ")";
    const std::string name = UserNameOf(user.uid);
    if (grant.uaccess) {
        std::string how = "to the user logged in at this computer (uaccess)";
        if (!grant.group.empty()) {
            how += " and to group " + grant.group + modeText;
        }
        return {true, how};
    }
    if ((mode & 06) == 06) {
        return {true, "to everyone" + modeText};
    }
    if (!grant.owner.empty() && grant.owner == name && (mode & 0600) == 0600) {
        return {true, "to its owner " + name + modeText};
    }
    if (!grant.group.empty()) {
        const group* entry = ::getgrnam(grant.group.c_str());
        const bool member = entry != nullptr && (user.uid == 0 || InGroup(user, entry->gr_gid));
        if (member && (mode & 060) == 060) {
            return {true, "to group " + grant.group + modeText + ", which " + name + " is in"};
        }
        return {user.uid == 0, "to group " + grant.group + modeText};
    }
    if (!grant.owner.empty()) {
        return {user.uid == 0, "to " + grant.owner + modeText};
    }
    return {user.uid == 0, "to root only" + modeText};
}

std::vector<BridgeRule> BridgeRulesInForce(const SetupFacts& facts) {
    std::map<std::string, std::filesystem::path> inForce;  // by name: the path udev reads
    std::map<std::string, std::filesystem::path> readPaths;
    for (const char* folder : kRuleFolders) {
        std::error_code error;
        for (std::filesystem::directory_iterator it(facts.UnderRoot(folder), error), end;
             !error && it != end; it.increment(error)) {
            const std::string name = it->path().filename().string();
            if (it->path().extension() != ".rules" || inForce.contains(name)) {
                continue;
            }
            inForce.emplace(name, std::filesystem::path(folder) / name);
            readPaths.emplace(name, it->path());
        }
    }
    std::vector<BridgeRule> rules;
    for (const auto& [name, file] : inForce) {
        if (const std::optional<UdevGrant> grant = FileGrant(readPaths.at(name))) {
            rules.push_back({file, *grant});
        }
    }
    return rules;
}

std::vector<std::string> InstallRuleCommands() {
    return {std::string("echo '") + kUdevRuleLine + "' | sudo tee /etc/udev/rules.d/" +
                kUdevRuleFile + " >/dev/null",
            ReloadCommand(), TriggerBridgeCommand()};
}

std::string TriggerBridgeCommand() {
    return std::string(
               "sudo udevadm trigger --action=change --subsystem-match=usb "
               "--attr-match=idVendor=") +
           kBridgeVendorId + " --attr-match=idProduct=" + kBridgeProductId;
}

std::string UserNameOf(uid_t uid) {
    if (const passwd* entry = ::getpwuid(uid)) {
        return entry->pw_name;
    }
    return std::to_string(uid);
}

SetupCheck CheckUdevRule(const SetupFacts& facts) {
    const std::vector<BridgeRule> rules = BridgeRulesInForce(facts);
    for (const BridgeRule& rule : rules) {
        const GrantVerdict verdict = JudgeGrant(rule.grant, facts.user);
        if (verdict.grants) {
            return {"udev-rule", CheckStatus::Ok,
                    rule.file.string() + " gives 0403:6010 " + verdict.how};
        }
    }
    if (!rules.empty()) {
        return NotGranted(facts, rules.front());
    }
    // A rule of ours that udev does not read because a file of its name comes first.
    for (std::size_t i = 1; i < kRuleFolders.size(); ++i) {
        const std::filesystem::path ours = std::filesystem::path(kRuleFolders[i]) / kUdevRuleFile;
        if (!FileGrant(facts.UnderRoot(ours))) {
            continue;
        }
        for (std::size_t j = 0; j < i; ++j) {
            const std::filesystem::path hiding =
                std::filesystem::path(kRuleFolders[j]) / kUdevRuleFile;
            std::error_code error;
            if (std::filesystem::exists(facts.UnderRoot(hiding), error)) {
                return {"udev-rule",
                        CheckStatus::Problem,
                        hiding.string() + " hides " + ours.string() +
                            ", the rule that gives access to 0403:6010",
                        {"sudo rm " + hiding.string(), ReloadCommand(), TriggerBridgeCommand()},
                        "removes the file that hides the loader's rule, makes udev read the rules "
                        "again and applies them to a bridge plugged in"};
            }
        }
    }
    std::string message = "no udev rule gives access to 0403:6010 (looked in " + FolderList() + ")";
    std::error_code error;
    for (const char* folder : kRuleFolders) {
        const std::filesystem::path ours = std::filesystem::path(folder) / kUdevRuleFile;
        if (std::filesystem::exists(facts.UnderRoot(ours), error)) {
            message = ours.string() + " does not give access to 0403:6010";
            break;
        }
    }
    return {"udev-rule", CheckStatus::Problem, message, InstallRuleCommands(),
            "writes the loader's rule, makes udev read it and applies it to a bridge plugged in"};
}

}  // namespace velto::shared
