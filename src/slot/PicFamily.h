#pragma once

namespace velto {

// The device families a slot is built for. Each has its own conversion of the HEX file and
// its own header builder.
enum class PicFamily {
    Pic18F,
    Pic16F,  // PIC16F and PIC12F
    Pic18J,
    Pic18K,
};

// The family's name as the loader shows it.
constexpr const char* PicFamilyName(PicFamily family) {
    switch (family) {
        case PicFamily::Pic18F:
            return "PIC18F";
        case PicFamily::Pic16F:
            return "PIC16F-PIC12F";
        case PicFamily::Pic18J:
            return "PIC18 J";
        case PicFamily::Pic18K:
            return "PIC18 K";
    }
    return "";
}

}  // namespace velto
