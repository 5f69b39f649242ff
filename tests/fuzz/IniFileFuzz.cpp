// The INI reader and a write into whatever the file held: the written value reads back, and
// no other key changes.
#include <cstdlib>
#include <map>

#include "FuzzSupport.h"
#include "store/IniFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace velto;
    const auto path = fuzz::WriteInput("fuzz.ini", fuzz::AsText(data, size));
    try {
        IniFile ini(path);
        std::map<std::pair<std::string, std::string>, std::string> before;
        for (const std::string& section : ini.Sections()) {
            for (const std::string& key : ini.Keys(section)) {
                before[{section, key}] = ini.ReadString(section, key, "");
                ini.ReadInteger(section, key, 0);
            }
        }
        ini.WriteString("Fuzz", "Written", "value 1");
        if (ini.ReadString("Fuzz", "Written", "") != "value 1") {
            std::abort();
        }
        for (const auto& [where, value] : before) {
            if (where != std::pair<std::string, std::string>{"Fuzz", "Written"} &&
                ini.ReadString(where.first, where.second, "") != value) {
                std::abort();
            }
        }
    } catch (const std::exception&) {
        // A file the reader or writer refuses is no finding.
    }
    return 0;
}
