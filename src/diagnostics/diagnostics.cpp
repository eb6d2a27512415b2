#include "diagnostics/diagnostics.h"

#include <cstring>
#include <ostream>

#include "state/state.h"

namespace velmot {

const char* ERROR_TEXT(int32_t i) {
    switch (i) {
        case E_LABEL_TOO_LONG: return " Label to long";
        case E_LABEL_DEFINED: return " Label already defined";
        case E_INCLUDE_LEVEL: return " 3. level INC-File not allowed";
        case E_CONST_EXPECTED: return " Constant expected";
        case ILL_REG: return " Illegal register";
        case E_SCALED_INDEX: return " Illegal scaled indexing";
        case SYNTAX: return " Syntax Error";
        case E_CONST_TOO_LONG: return " Constant to long";
        case E_CONST_DECLARED: return " Constant Identifier already declared";
        case E_REG_MASK: return " Illegal Register Mask";
        case E_IMMEDIATE: return " Immediate not allowed";
        case E_EXT_DUPLICATE: return " Duplicate EXT-Routine";
        case E_EXT_UNKNOWN: return " Unknown EXT-Routine";
        case E_CONST_RANGE: return " Constant out of range";
        case E_BLOCK_COUNT: return " Illegal number ob bytes in MOVM/CMPM";
        case E_OPTION: return " Illegal option";
        case E_GENERATION_CODE: return " Illegal Opcode Generation-Code";
        default: return "";
    }
}

void SHOW_ERROR(ErrorNumber i) {
    if (G.ERROR) return;
    std::ostream& out = CONSOLE();
    out << "\rError in line " << (G.LINE_NR + 1 - G.LINE_REF) << " : *" << G.ST.view() << '*'
        << ERROR_TEXT(i) << " (" << G.FILE_NAME.view() << ")\n";
    G.ERROR = true;
}

void OUT_INT(int32_t wert) {
    std::ostream& out = CONSOLE();
    for (int i = 0; i < 4; ++i) {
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
    throw RunStop{err > 0 && err < 256 ? err : 1};
}

}  // namespace velmot
