#include "app/shared/WindowPlatformCheck.h"

#include <array>
#include <optional>
#include <sstream>
#include <system_error>

#include "app/shared/DisplayConnection.h"

namespace velto::shared {

namespace {

// Each platform: its plugin files (any one will do), the variable naming its display (none for
// those drawing without one) and the Debian package shipping the plugin.
struct PlatformPlugin {
    const char* name;
    std::vector<const char*> files;
    const char* displayVariable;
    const char* package;
};

const std::array<PlatformPlugin, 8>& PlatformTable() {
    static const std::array<PlatformPlugin, 8> table{{
        {"xcb", {"libqxcb.so"}, "DISPLAY", "libqt6gui6"},
        {"wayland",
         {"libqwayland-generic.so", "libqwayland-egl.so"},
         "WAYLAND_DISPLAY",
         "qt6-wayland"},
        {"offscreen", {"libqoffscreen.so"}, nullptr, "libqt6gui6"},
        {"minimal", {"libqminimal.so"}, nullptr, "libqt6gui6"},
        {"eglfs", {"libqeglfs.so"}, nullptr, "libqt6gui6"},
        {"linuxfb", {"libqlinuxfb.so"}, nullptr, "libqt6gui6"},
        {"vnc", {"libqvnc.so"}, nullptr, "libqt6gui6"},
        {"vkkhrdisplay", {"libqvkkhrdisplay.so"}, nullptr, "libqt6gui6"},
    }};
    return table;
}

PlatformPlugin PluginFor(const std::string& name) {
    for (const PlatformPlugin& plugin : PlatformTable()) {
        if (plugin.name == name) {
            return plugin;
        }
    }
    return {nullptr, {}, nullptr, nullptr};
}

bool IsSet(const EnvironmentLookup& environment, const char* name) {
    const std::optional<std::string> value = environment(name);
    return value && !value->empty();
}

std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::istringstream in(text);
    for (std::string part; std::getline(in, part, separator);) {
        if (!part.empty()) {
            parts.push_back(part);
        }
    }
    return parts;
}

// The folders Qt looks for platform plugins in, in its order.
std::vector<std::filesystem::path> PluginFolders(const SetupFacts& facts) {
    std::vector<std::filesystem::path> folders;
    if (const auto path = facts.environment("QT_QPA_PLATFORM_PLUGIN_PATH");
        path && !path->empty()) {
        folders.emplace_back(*path);
    }
    if (const auto paths = facts.environment("QT_PLUGIN_PATH")) {
        for (const std::string& folder : Split(*paths, ':')) {
            folders.push_back(std::filesystem::path(folder) / "platforms");
        }
    }
    // The window's own Qt is on this computer, whatever root the system files are read under.
    if (!facts.builtInPlatformPlugins.empty()) {
        folders.push_back(facts.builtInPlatformPlugins);
    }
    return folders;
}

// The plugin file of `plugin` in the first folder that holds one, shown as the system sees it.
std::optional<std::string> FindPlugin(const SetupFacts& facts, const PlatformPlugin& plugin) {
    const std::vector<std::filesystem::path> folders = PluginFolders(facts);
    for (std::size_t i = 0; i < folders.size(); ++i) {
        for (const char* file : plugin.files) {
            std::error_code error;
            if (std::filesystem::is_regular_file(folders[i] / file, error)) {
                return (folders[i] / file).string();
            }
        }
    }
    return std::nullopt;
}

std::string FolderList(const SetupFacts& facts) {
    std::string list;
    for (const std::filesystem::path& folder : PluginFolders(facts)) {
        list += (list.empty() ? "" : ", ") + folder.string();
    }
    return list.empty() ? "no plugin folder known" : list;
}

}  // namespace

std::vector<std::string> PlatformCandidates(const EnvironmentLookup& environment) {
    if (const auto chosen = environment("QT_QPA_PLATFORM"); chosen && !chosen->empty()) {
        std::vector<std::string> names;
        for (const std::string& entry : Split(*chosen, ';')) {
            names.push_back(entry.substr(0, entry.find(':')));
        }
        return names;
    }
    if (environment("XDG_SESSION_TYPE") == std::optional<std::string>("wayland")) {
        return {"wayland", "xcb"};
    }
    return {"xcb"};
}

SetupCheck CheckWindowPlatform(const SetupFacts& facts) {
    if (!facts.windowInstalled) {
        return {"window-platform",
                CheckStatus::NotChecked,
                "not checked: velto-loader, the window, is not installed (velto needs no window)",
                {"sudo apt install velto-loader"},
                "only for the window"};
    }
    const DisplayConnector connect =
        facts.connectDisplay
            ? facts.connectDisplay
            : DisplayConnector([](const std::string& platform, const std::string& display,
                                  const EnvironmentLookup& environment) {
                  return ConnectToDisplay(platform, display, environment);
              });
    const std::vector<std::string> candidates = PlatformCandidates(facts.environment);
    std::optional<PlatformPlugin> withoutDisplay;
    std::optional<std::string> unreachable;
    for (const std::string& name : candidates) {
        const PlatformPlugin plugin = PluginFor(name);
        const std::optional<std::string> file = FindPlugin(facts, plugin);
        if (!file) {
            continue;
        }
        std::string message = "Qt platform '" + name + "' (" + *file + ")";
        if (plugin.displayVariable != nullptr) {
            if (!IsSet(facts.environment, plugin.displayVariable)) {
                withoutDisplay = withoutDisplay.value_or(plugin);
                continue;
            }
            // Qt gives up on a display it cannot reach: only a connection tells.
            const std::string display = facts.environment(plugin.displayVariable).value_or("");
            if (const auto failure = connect(name, display, facts.environment)) {
                unreachable = unreachable.value_or(message + ", but " + *failure);
                continue;
            }
            message += std::string(" on ") + plugin.displayVariable + "=" + display;
        }
        return {"window-platform", CheckStatus::Ok, message};
    }
    if (unreachable) {
        return {"window-platform",
                CheckStatus::Problem,
                *unreachable,
                {},
                "start velto-loader in the desktop session the display belongs to (or over ssh "
                "-X), or unset the variable where no display is meant to be; velto needs none"};
    }
    if (withoutDisplay) {
        return {"window-platform",
                CheckStatus::Warning,
                std::string("no display for the window: ") + withoutDisplay->displayVariable +
                    " is not set (Qt platform '" + withoutDisplay->name + "'); velto needs none",
                {},
                "run velto-loader in a desktop session (or over ssh -X); "
                "QT_QPA_PLATFORM=offscreen runs it without one"};
    }
    const std::string& first = candidates.front();
    const PlatformPlugin plugin = PluginFor(first);
    std::string message = "Qt platform plugin '" + first + "' not found in " + FolderList(facts);
    if (plugin.name == nullptr) {
        return {"window-platform",
                CheckStatus::Problem,
                "unknown Qt platform '" + first + "' in QT_QPA_PLATFORM",
                {"unset QT_QPA_PLATFORM"},
                "Qt then picks the platform of the session"};
    }
    if (IsSet(facts.environment, "QT_QPA_PLATFORM_PLUGIN_PATH")) {
        return {"window-platform",
                CheckStatus::Problem,
                message,
                {"unset QT_QPA_PLATFORM_PLUGIN_PATH"},
                std::string("or install the plugin: sudo apt install ") + plugin.package};
    }
    return {"window-platform",
            CheckStatus::Problem,
            message,
            {std::string("sudo apt install --reinstall ") + plugin.package}};
}

}  // namespace velto::shared
