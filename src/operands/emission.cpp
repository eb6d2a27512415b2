#include "operands/emission.h"

#include "diagnostics/diagnostics.h"
#include "image/code_image.h"
#include "labels/label_refs.h"
#include "operands/address_parser.h"
#include "reader/token_reader.h"
#include "state/state.h"

namespace velmot {

void WR_OPCODE() {
    const uint32_t p = static_cast<uint32_t>(G.OP_PATTERN);
    EMIT_BYTE(static_cast<int32_t>(p & 0xFF));
    if (G.SIZE > 1) EMIT_BYTE(static_cast<int32_t>((p >> 8) & 0xFF));
    if (G.SIZE > 2) EMIT_BYTE(static_cast<int32_t>((p >> 16) & 0xFF));
}

void WR_INDEX_S() {
    EMIT_BYTE(G.INDEX_S);
    G.MODUS_S = G.MODUS_IN_S;
}

void WR_INDEX() {
    EMIT_BYTE(G.INDEX);
    G.MODUS = G.MODUS_IN;
}

void WR_IMM(int32_t ivalue) { WR_VALUE(ivalue, G.DISP2_S, G.IMME, ByteOrder::MSB_FIRST); }

void WR_DAT(int32_t ivalue) { WR_VALUE(ivalue, G.DISP2_S, G.IMME, ByteOrder::LSB_FIRST); }

namespace {

// The extension of an operand other than an immediate.
void write_extension(int32_t mode, int32_t disp1, int32_t disp2, const ShortText& label, bool pc_num) {
    switch (mode) {
        case 27:
            if (pc_num)
                WR_DISP(disp1);
            else
                WR_LAB(label.view());
            break;
        case 22:
            WR_DISP(disp1);
            WR_DISP(disp2);
            break;
        case 16: case 17: case 18:
            WR_DISP(disp2);  // the inner displacement first
            WR_DISP(disp1);
            break;
        default: WR_DISP(disp1); break;
    }
}

}  // namespace

void WR_OPER_S() {
    if (G.MODUS_S == 20)
        WR_IMM(G.DISP1_S);
    else
        write_extension(G.MODUS_S, G.DISP1_S, G.DISP2_S, G.LAB_SOU, G.PC_NUM_S);
}

void WR_OPER() {
    if (G.MODUS != 20)
        write_extension(G.MODUS, G.DISP1, G.DISP2, G.LAB_DES, G.PC_NUM);
    else if (G.CMPI)
        WR_IMM(G.DISP1);
    else
        SHOW_ERROR(E_IMMEDIATE);
}

void SOURCE_TAIL() {
    if (G.INDEX_S != -1) WR_INDEX_S();
    if (HAS_EXTENSION(G.MODUS_S)) WR_OPER_S();
}

void DEST_TAIL() {
    if (G.INDEX != -1) WR_INDEX();
    if (HAS_EXTENSION(G.MODUS)) WR_OPER();
}

namespace {

void write_two_operands() {
    WR_OPCODE();
    if (G.INDEX_S != -1) WR_INDEX_S();
    if (G.INDEX != -1) WR_INDEX();
    if (HAS_EXTENSION(G.MODUS_S)) WR_OPER_S();
    if (HAS_EXTENSION(G.MODUS)) WR_OPER();
}

}  // namespace

void WR_ALL_2() {
    G.OP_PATTERN += SHIFT(G.MODUS, 6) + SHIFT(G.MODUS_S, 11);
    write_two_operands();
}

void WR_ALL() {
    G.OP_PATTERN += SHIFT(G.MODUS, 14) + SHIFT(G.MODUS_S, 19);
    write_two_operands();
}

void GET_WR_ALL() {
    GET_ADR();
    WR_ALL();
}

}  // namespace velmot
