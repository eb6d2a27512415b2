#include "operands/emission.h"

#include "driver/diagnostics.h"
#include "labels/label_refs.h"
#include "operands/address_parser.h"
#include "reader/token_reader.h"
#include "state/state.h"

namespace velmot {

int32_t SHIFT(int32_t a, int32_t b) {
    const uint32_t u = static_cast<uint32_t>(a);
    if (b > 0) return b >= 32 ? 0 : static_cast<int32_t>(u << b);
    if (b < 0) return b <= -32 ? 0 : static_cast<int32_t>(u >> -b);
    return a;
}

void INTEGER_BYTE(int32_t i, uint8_t& b3, uint8_t& b2, uint8_t& b1, uint8_t& b0) {
    const uint32_t u = static_cast<uint32_t>(i);
    b0 = static_cast<uint8_t>(u);
    b1 = static_cast<uint8_t>(u >> 8);
    b2 = static_cast<uint8_t>(u >> 16);
    b3 = static_cast<uint8_t>(u >> 24);
}

void EMIT_BYTE(int32_t b) {
    G.MEM_AR[G.MEM_POI] = static_cast<uint8_t>(b);
    ++G.MEM_POI;
}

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

int32_t DISP_SIZE(int32_t displa) {
    if (displa >= -64 && displa <= 63) return 1;
    if (displa >= -8192 && displa <= 8191) return 2;
    return 4;
}

void WR_DISP_FORM(int32_t displa, int32_t size) {
    const uint32_t u = static_cast<uint32_t>(displa);
    if (size == 1) {
        EMIT_BYTE(static_cast<int32_t>(u & 0x7F));
    } else if (size == 2) {
        EMIT_BYTE(static_cast<int32_t>(0x80 | ((u >> 8) & 0x3F)));
        EMIT_BYTE(static_cast<int32_t>(u & 0xFF));
    } else {
        // The four-byte form holds 30 bits, and a first byte of E0 is
        // reserved: the range is -(2^29 - 2^24) .. 2^29 - 1.
        if (displa < MIN_DISP || displa > MAX_DISP) SHOW_ERROR(20);
        EMIT_BYTE(static_cast<int32_t>(0xC0 | ((u >> 24) & 0x3F)));
        EMIT_BYTE(static_cast<int32_t>((u >> 16) & 0xFF));
        EMIT_BYTE(static_cast<int32_t>((u >> 8) & 0xFF));
        EMIT_BYTE(static_cast<int32_t>(u & 0xFF));
    }
}

void WR_DISP(int32_t displa) { WR_DISP_FORM(displa, DISP_SIZE(displa)); }

void WRD_DISP(int32_t displa) { WR_DISP_FORM(displa, 4); }

void WR_IMM(int32_t ivalue) {
    INTEGER_BYTE(ivalue, G.B3, G.B2, G.B1, G.B0);
    switch (G.IMME) {
        case 1:
            if (ivalue > 255 || ivalue < -256) SHOW_WARNING(1);
            EMIT_BYTE(G.B0);
            break;
        case 2:
            if (ivalue > 65535 || ivalue < -65536) SHOW_WARNING(2);
            EMIT_BYTE(G.B1);
            EMIT_BYTE(G.B0);
            break;
        case 4:
            EMIT_BYTE(G.B3);
            EMIT_BYTE(G.B2);
            EMIT_BYTE(G.B1);
            EMIT_BYTE(G.B0);
            break;
        case 8:
            INTEGER_BYTE(G.DISP2_S, G.B3, G.B2, G.B1, G.B0);
            EMIT_BYTE(G.B3);
            EMIT_BYTE(G.B2);
            EMIT_BYTE(G.B1);
            EMIT_BYTE(G.B0);
            INTEGER_BYTE(ivalue, G.B3, G.B2, G.B1, G.B0);
            EMIT_BYTE(G.B3);
            EMIT_BYTE(G.B2);
            EMIT_BYTE(G.B1);
            EMIT_BYTE(G.B0);
            break;
        default:
            SHOW_ERROR(17);
            break;
    }
}

void WR_DAT(int32_t ivalue) {
    INTEGER_BYTE(ivalue, G.B3, G.B2, G.B1, G.B0);
    switch (G.IMME) {
        case 1:
            if (ivalue > 255 || ivalue < -256) SHOW_WARNING(1);
            EMIT_BYTE(G.B0);
            break;
        case 2:
            if (ivalue > 65535 || ivalue < -65536) SHOW_WARNING(2);
            EMIT_BYTE(G.B0);
            EMIT_BYTE(G.B1);
            break;
        case 4:
            EMIT_BYTE(G.B0);
            EMIT_BYTE(G.B1);
            EMIT_BYTE(G.B2);
            EMIT_BYTE(G.B3);
            break;
        case 8:
            EMIT_BYTE(G.B0);
            EMIT_BYTE(G.B1);
            EMIT_BYTE(G.B2);
            EMIT_BYTE(G.B3);
            INTEGER_BYTE(G.DISP2_S, G.B3, G.B2, G.B1, G.B0);
            EMIT_BYTE(G.B0);
            EMIT_BYTE(G.B1);
            EMIT_BYTE(G.B2);
            EMIT_BYTE(G.B3);
            break;
        default:
            SHOW_ERROR(17);
            break;
    }
}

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
        SHOW_ERROR(17);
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
