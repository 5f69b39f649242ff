#include "app/gui/KeyboardOrder.h"

#include <QAbstractButton>
#include <QWidget>

#include "app/gui/Bindings.h"

namespace velto::gui {

namespace {

struct Mnemonic {
    const char* name;
    const char* keys;
};

constexpr Mnemonic kMnemonics[] = {
    {"BrowseHexButton", "B"},   {"NewSlotButton", "NL"},    {"ReplaceSlotButton", "p"},
    {"DeleteSlotButton", "D"},  {"ReadButton", "R"},        {"LoadLotsButton", "t"},
    {"CloseButton", "s"},       {"EraseUnitButton", "E"},   {"FindNameButton", "F"},
    {"CopyUnitButton", "C"},    {"LoadUnitButton", "U"},    {"LoadProfileButton", "o"},
    {"SaveProfileButton", "v"}, {"ShowDetailsButton", "h"}, {"ForceUpdateButton", "g"},
};

constexpr const char* kTabOrder[] = {
    "HexFileEdit",
    "BrowseHexButton",
    "FamilyGroup",
    "DeviceCombo",
    "MatchDeviceIdCheck",
    "VerifyConfigCheck",
    "MaskUnusedFusesCheck",
    "ProgramUserIdCheck",
    "PreserveDataCheck",
    "PreserveBootCheck",
    "Vdd3V3Check",
    "BulkEraseCheck",
    "ProgramOpsGroup",
    "ProgModeGroup",
    "LoadProfileButton",
    "SaveProfileButton",
    "LimitProgramsCheck",
    "ProgramCountSpin",
    "UploadButton",
    "HelpButton",
    "EraseOptionsButton",
    "PrinterPortButton",
    "SlotGrid",
    "ShowDetailsButton",
    "DescriptionEdit",
    "SelectedDescriptionEdit",
    "NewSlotButton",
    "ReplaceSlotButton",
    "DeleteSlotButton",
    "ReadButton",
    "LoadLotsButton",
    "ForceUpdateButton",
    "LedRepeatSpin",
    "EraseUnitButton",
    "FindNameButton",
    "CopyUnitButton",
    "LoadUnitButton",
    "PageDelaySpin",
    "HalfDelaySpin",
    "LinkSpeedCombo",
    "CloseButton",
};

}  // namespace

QString MainWindowMnemonicKeys(const std::string& name) {
    for (const Mnemonic& m : kMnemonics) {
        if (name == m.name) {
            return QString::fromLatin1(m.keys);
        }
    }
    return {};
}

void ApplyMainWindowTabOrder(QWidget& window) {
    QWidget* previous = nullptr;
    const auto chain = [&previous](QWidget* next) {
        if (previous != nullptr) {
            QWidget::setTabOrder(previous, next);
        }
        previous = next;
    };
    for (const char* name : kTabOrder) {
        QWidget* widget = window.findChild<QWidget*>(QString::fromLatin1(name));
        if (widget == nullptr) {
            continue;
        }
        if (auto* group = qobject_cast<RadioGroupBox*>(widget)) {
            // Its buttons in a row; only the checked one takes Tab.
            for (int i = 0; i < group->ItemCount(); ++i) {
                chain(group->Item(i));
            }
        } else {
            chain(widget);
        }
    }
}

}  // namespace velto::gui
