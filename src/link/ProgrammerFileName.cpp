#include "link/ProgrammerFileName.h"

namespace velto {

namespace {

std::string NamePart(const std::string& text) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string part;
    for (unsigned char c : text) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
            c == '-' || c == '_') {
            part += static_cast<char>(c);
        } else {
            part += '%';
            part += kDigits[c >> 4];
            part += kDigits[c & 0x0F];
        }
    }
    return part;
}

}  // namespace

std::string ProgrammerFileName(const std::string& serial, const std::string& location) {
    std::string name = NamePart(serial);
    name += "-at-";
    name += NamePart(location);
    return name;
}

}  // namespace velto
