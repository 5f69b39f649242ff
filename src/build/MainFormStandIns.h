#pragma once

namespace velto {

class TMainForm;

// Keeps the window usable while its device selection, layout, settings and slot-list
// behaviour are not composed in: the title and the controls shown per programmer type, the
// service keys and a plain grid refill. Nothing is read from or written to the settings file.
// Each part is replaced when the full behaviour is attached to `TMainForm::Parts`.
void InstallStandIns(TMainForm& form);

}  // namespace velto
