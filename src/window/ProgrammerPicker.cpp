#include "window/ProgrammerPicker.h"

#include <vector>

namespace velto {

void ProgrammerPicker::PickBeforeRead() {
    if (link_.Connected) {
        link_.DisconnectUsb();  // Read opens the link afresh anyway
    }
    std::vector<ListedProgrammer> listed;
    try {
        listed = link_.ListConnectedProgrammers();
    } catch (const ProgrammerError&) {
        return;  // the Read's own connection tells the user what is wrong
    }
    if (!link_.ChosenProgrammer.empty()) {
        try {
            FindChosenProgrammer(listed, link_.ChosenProgrammer);
            return;  // still there: Read re-reads it
        } catch (const ProgrammerError&) {
            link_.ChosenProgrammer.clear();
            if (listed.empty()) {
                return;
            }
        }
    } else if (listed.size() < 2) {
        return;
    }
    std::vector<ProgrammerChoiceRow> rows;
    for (const ListedProgrammer& programmer : listed) {
        rows.push_back({programmer.Serial, programmer.Description, programmer.Location});
    }
    // Cancelled, nothing is chosen: the Read refuses with the list of programmers.
    const std::optional<std::size_t> chosen = dialog_.ChooseProgrammer(rows);
    if (chosen && *chosen < listed.size()) {
        link_.ChosenProgrammer = ChoiceNaming(listed, listed[*chosen]);
    }
}

}  // namespace velto
