// The journal of an interrupted write, as the next Read finds it in the settings folder: a
// journal that reads must write back to the same text and read again.
#include <cstdlib>
#include <string>

#include "FuzzSupport.h"
#include "dataflash/WriteJournal.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace velto;
    const JournalReading reading = ParseJournal(std::string(fuzz::AsText(data, size)));
    if (reading.Write) {
        const std::string text = JournalText(*reading.Write);
        const JournalReading again = ParseJournal(text);
        if (!again.Write || JournalText(*again.Write) != text) {
            std::abort();
        }
    }
    return 0;
}
