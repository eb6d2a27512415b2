#include "reader/include_files.h"

#include <ostream>
#include <string>

#include "driver/diagnostics.h"
#include "reader/token_reader.h"
#include "state/state.h"

namespace velmot {

void DO_INCLUDE() {
    if (G.INC_FILE) {
        SHOW_ERROR(3);
        return;
    }
    GETST();
    if (G.ERROR) return;  // the operand itself was faulty: nothing is opened
    std::string_view tok = G.ST.view();
    std::string name;
    if (tok.size() > 2) name = std::string(tok.substr(1, tok.size() - 2));
    G.FILE_NAME.assign(name);
    if (!G.INFI2.open(G.FILE_NAME.str())) {
        CONSOLE() << "\r%-I- Anything wrong with input-file !: " << G.FILE_NAME.view() << '\n';
        G.ERROR = true;
        G.FILE_NAME = G.MAIN_NAME;
        return;
    }
    G.INPUT_FILES.push_back({G.FILE_NAME.str(), G.INFI2.dev(), G.INFI2.ino()});
    G.INC_FILE = true;
    CHANGE_FILE(G.INFI, G.INFI2);
    G.C_OLD = G.C;
    G.C = ' ';
    G.LINE_OLDREF = G.LINE_REF;
    G.LINE_REF = G.LINE_NR;
}

void END_INCLUDE() {
    CHANGE_FILE(G.INFI, G.INFI2);
    G.INC_FILE = false;
    G.INFI2.close();
    G.C = G.C_OLD;
    G.FILE_NAME = G.MAIN_NAME;
    G.LINE_REF = G.LINE_NR - G.LINE_REF + G.LINE_OLDREF;
}

void CLOSE_SOURCES() {
    if (G.INC_FILE) {
        CHANGE_FILE(G.INFI, G.INFI2);
        G.INC_FILE = false;
        G.INFI2.close();
    }
    G.INFI.close();
}

}  // namespace velmot
