/*
 * Writes the error and warning lines of the reading pass to CONSOLE() and ends the run on a failed
 * file operation. G.ERROR links the calls: SHOW_ERROR prints only while it is clear and then sets
 * it, so one error line appears, while warnings neither test nor set it. IO_ERROR does not return
 * but throws a RunStop that carries the exit status.
 */
#include "driver/diagnostics.h"

#include <cstring>
#include <ostream>

#include "state/state.h"

namespace velmot {

const char* ERROR_TEXT(int32_t i) {
    switch (i) {
        case 1: return " Label to long";
        case 2: return " Label already defined";
        case 3: return " 3. level INC-File not allowed";
        case 4: return " Constant expected";
        case 7: return " Illegal register";
        case 11: return " Illegal scaled indexing";
        case 12: return " Syntax Error";
        case 13: return " Constant to long";
        case 14: return " Constant Identifier already declared";
        case 16: return " Illegal Register Mask";
        case 17: return " Immediate not allowed";
        case 18: return " Duplicate EXT-Routine";
        case 19: return " Unknown EXT-Routine";
        case 20: return " Constant out of range";
        case 21: return " Illegal number ob bytes in MOVM/CMPM";
        case 24: return " Illegal option";
        case 25: return " Illegal Opcode Generation-Code";
        default: return "";
    }
}

void SHOW_ERROR(int32_t i) {
    if (G.ERROR) return;
    std::ostream& out = CONSOLE();
    out << "\rError in line " << (G.LINE_NR + 1 - G.LINE_REF) << " : *" << G.ST.view() << '*'
        << ERROR_TEXT(i) << " (" << G.FILE_NAME.view() << ")\n";
    G.ERROR = true;
}

void OUT_INT(int32_t wert) {
    std::ostream& out = CONSOLE();
    for (int i = 0; i < 4; ++i) {
        // The lowest byte holds the first character: 0x44564F4D is written as MOVD.
        out << static_cast<char>(wert & 127);
        wert /= 256;
    }
}

void SHOW_WARNING(int32_t size) {
    CONSOLE() << "\rWarning in line " << G.LINE_NR
              << (size == 1 ? " : Byte out-of-range " : " : Word out-of-range ") << '\n';
}

void IO_ERROR(const std::string& action, const std::string& file, int err) {
    std::ostream& out = CONSOLE();
    out << "Error : cannot " << action << " file \"" << file << "\" : " << std::strerror(err)
        << " (error " << err << ")\n";
    out.flush();
    // A process status keeps only eight bits, so an error number of 256 would look like success;
    // numbers outside 1..255 become 1.
    throw RunStop{err > 0 && err < 256 ? err : 1};
}

}  // namespace velmot
