#include "app/cli/CommandLine.h"

#include <algorithm>
#include <string>
#include <vector>

#include "app/cli/CommandExamples.h"

namespace velto::cli {

CommandLine::CommandLine(std::string path, HelpPrinter printHelp)
    : path_(std::move(path)), printHelp_(std::move(printHelp)) {
    app_.set_help_flag("-h,--help", "show this help");
    app_.allow_extras(false);
}

std::optional<int> CommandLine::Parse(CliContext& ctx, const Args& args) {
    if (app_.get_option_no_throw("--yes") == nullptr) {
        // Scripts pass --yes to every command: where nothing is asked it changes nothing.
        app_.add_flag("-y,--yes", ignoredYes_, "asks nothing");
    }
    try {
        // CLI11 takes the words last first.
        std::vector<std::string> words(args.rbegin(), args.rend());
        app_.parse(words);
        return std::nullopt;
    } catch (const CLI::CallForHelp&) {
        printHelp_(ctx.out);
        PrintExamples(ctx.out, path_);
        return kExitOk;
    } catch (const CLI::ParseError& e) {
        std::string message = e.what();
        while (!message.empty() && (message.back() == '\n' || message.back() == '.')) {
            message.pop_back();
        }
        ctx.err << path_ << ": " << message << ". Run '" << path_ << " --help'.\n";
        return kExitUsage;
    }
}

CLI::Validator SlotNumberCheck() {
    return CLI::Validator(
        [](std::string& text) -> std::string {
            const bool digits =
                !text.empty() && text.size() <= 2 &&
                std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
            const int value = digits ? std::stoi(text) : 0;
            if (value >= 1 && value <= 31) {
                // Without its leading zero: "08" is not read as an octal number.
                text = std::to_string(value);
                return {};
            }
            std::string message = "'";
            message += text;
            message += "' is not a slot number: give a decimal number from 1 to 31";
            return message;
        },
        "1..31");
}

CLI::Option* AddYesFlag(CLI::App& app, bool& yes) {
    return app.add_flag("-y,--yes", yes, "answer Yes to every question");
}

void AddVerifyFlags(CLI::App& app, bool& verify) {
    app.add_flag("--verify,!--no-verify", verify, "read the written pages back");
}

CLI::Option* AddUpdateFirmwareFlag(CLI::App& app, bool& update) {
    return app.add_flag("--update-firmware", update, "take the firmware update offered");
}

}  // namespace velto::cli
