#include "window/EraseOptionsDialogModel.h"

namespace velto::ui {

EraseOptionsDialogModel::EraseOptionsDialogModel() = default;

}  // namespace velto::ui
