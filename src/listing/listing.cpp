#include "listing/listing.h"

#include <ostream>
#include <string>

#include "image/code_image.h"
#include "output/output_files.h"
#include "state/state.h"

namespace velmot {

void WR_LIST() {
    CONSOLE() << " write LIST-File ... " << std::flush;
    const std::string prefix(G.LIST_CODE ? 28 : 10, ' ');
    std::string out;
    const int32_t first = G.LIST_INST[1];
    for (int32_t p = 1; p < first; ++p) {
        if (p == 1) out += prefix;
        const char c = G.LIST_MEM[p];
        out += c;
        if (c == '\n' && p != first - 1) out += prefix;
    }
    for (int32_t i = 1; i <= G.INSTRUC; ++i) {
        const uint32_t adr = static_cast<uint32_t>(G.INST_ADR[i]);
        APPEND_HEX_WORD(out, adr);
        out += "  ";
        const int32_t mem = G.INST_MEM[i];
        const int32_t len = G.INST_LENG[i];
        int32_t written = 0;
        if (G.LIST_CODE) {
            while (written < len && written < 8) APPEND_HEX_BYTE(out, G.MEM_AR[mem + written++]);
            out.append(static_cast<std::size_t>(2 * (9 - written)), ' ');
        }
        const int32_t from = G.LIST_INST[i];
        const int32_t to = G.LIST_INST[i + 1] - 1;
        for (int32_t p = from; p <= to; ++p) {
            const char c = G.LIST_MEM[p];
            out += c;
            if (c != '\n') continue;
            if (G.LIST_CODE) {
                while (written < len) {
                    out.append(10, ' ');
                    for (int k = 0; k < 8 && written < len; ++k) APPEND_HEX_BYTE(out, G.MEM_AR[mem + written++]);
                    out += "\r\n";
                }
            }
            if (p != to) out += prefix;
        }
    }
    WRITE_OUTPUT_FILE(G.FIRST_ARG + ".LST", out);
    CONSOLE() << G.LIST_COU << " bytes source text\n";
}

}  // namespace velmot
