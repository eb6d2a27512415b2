#include "operands/emission.h"

#include "diagnostics/diagnostics.h"
#include "image/code_image.h"
#include "labels/label_refs.h"
#include "operands/address_parser.h"
#include "operands/operand_check.h"
#include "reader/token_reader.h"
#include "state/state.h"

namespace velmot {

void WR_OPCODE() {
    EMIT_LOW_BYTES(static_cast<uint32_t>(G.OP_PATTERN), G.SIZE > 2 ? 3 : G.SIZE > 1 ? 2 : 1);
}

void WR_INDEX_OF(Operand& op) {
    EMIT_BYTE(op.INDEX);
    op.MODUS = op.MODUS_IN;
}

void WR_INDEX_S() { WR_INDEX_OF(G.SRC); }

void WR_INDEX() { WR_INDEX_OF(G.DEST); }

namespace {

// Speed: a value of the common sizes written here as WR_VALUE writes it, in
// the given byte order; false for a value that draws a warning and for
// eight bytes, which are left to WR_VALUE.
template <ByteOrder ORDER>
inline bool write_plain_value(int32_t v) {
    const uint32_t u = static_cast<uint32_t>(v);
    switch (G.IMME) {
        case 1:
            if (v > 255 || v < -256) return false;
            EMIT_BYTE(static_cast<int32_t>(u));
            return true;
        case 2:
            if (v > 65535 || v < -65536) return false;
            EMIT_ORDERED<ORDER == ByteOrder::MSB_FIRST>(u, 2);
            return true;
        case 4:
            EMIT_ORDERED<ORDER == ByteOrder::MSB_FIRST>(u, 4);
            return true;
        default:
            return false;
    }
}

}  // namespace

void WR_IMM(const Operand& op) {
    if (op.DEFERRED >= 0) [[unlikely]] {
        // Its bytes are written in the closing phase; here its place.
        DeferredField& f = G.DEFERRED_FIELDS[static_cast<std::size_t>(op.DEFERRED)];
        if (G.IMME != 1 && G.IMME != 2 && G.IMME != 4 && G.IMME != 8) {
            SHOW_ERROR(E_IMMEDIATE);
            return;
        }
        f.record = G.INSTRUC;
        f.offset = G.MEM_POI - G.INST_MEM[G.INSTRUC];
        f.refs_before = G.S_LABELS;
        f.size = G.IMME;
        ++G.RECH_ANZ;
        G.RECH_DEF[G.RECH_ANZ] = LABEL_FIELD;
        G.RECH_VAR[G.RECH_ANZ] = op.DEFERRED;
        G.RECH_PLACE[G.RECH_ANZ] = op.PLACE;
        EMIT_FILL(0, G.IMME);
        return;
    }
    if (!write_plain_value<ByteOrder::MSB_FIRST>(op.DISP1))
        WR_VALUE(op.DISP1, op.HIGH, G.IMME, ByteOrder::MSB_FIRST, op.PLACE);
}

void WR_DAT(int32_t low, int32_t high) {
    if (!write_plain_value<ByteOrder::LSB_FIRST>(low)) WR_VALUE(low, high, G.IMME, ByteOrder::LSB_FIRST, G.TOKEN_PLACE);
}

void WR_OPER_OF(const Operand& op) {
    switch (op.MODUS) {
        case IMMEDIATE:
            WR_IMM(op);
            break;
        case PC_MEMORY:
            if (op.PC_NUM)
                WR_DISP(op.DISP1, &op.PLACE);
            else
                WR_LAB(op.LAB.view(), op.PLACE, op.LAB_OFFSET);
            break;
        case EXTERNAL:
            WR_DISP(op.DISP1, &op.PLACE);
            WR_DISP(op.DISP2, &op.PLACE);
            break;
        case FP_MEM_REL: case SP_MEM_REL: case SB_MEM_REL:
            WR_DISP(op.DISP2, &op.PLACE);  // the inner displacement first
            WR_DISP(op.DISP1, &op.PLACE);
            break;
        default: WR_DISP(op.DISP1, &op.PLACE); break;
    }
}

void WR_OPER_S() { WR_OPER_OF(G.SRC); }

void WR_OPER() { WR_OPER_OF(G.DEST); }

void WRITE_TAIL(Operand& op) {
    if (op.INDEX != -1) WR_INDEX_OF(op);
    if (HAS_EXTENSION(op.MODUS)) WR_OPER_OF(op);
}

void SOURCE_TAIL() { WRITE_TAIL(G.SRC); }

void DEST_TAIL() { WRITE_TAIL(G.DEST); }

namespace {

// Whether a mode's extension is one displacement: d(Rn), d(FP), d(SP),
// d(SB), @n.
inline bool one_displacement(int32_t mode) {
    return (mode >= REG_REL && mode < REG_REL + 8) || mode == ABSOLUTE || mode == FP_REL || mode == SP_REL ||
           mode == SB_REL;
}

// The extension of an operand that has one. Speed: a single displacement,
// the common case, without the call.
inline void write_extension(const Operand& op) {
    if (one_displacement(op.MODUS))
        WR_DISP(op.DISP1, &op.PLACE);
    else
        WR_OPER_OF(op);
}

void write_two_operands() {
    WR_OPCODE();
    if (G.SRC.INDEX != -1) WR_INDEX_S();
    if (G.DEST.INDEX != -1) WR_INDEX();
    if (HAS_EXTENSION(G.SRC.MODUS)) write_extension(G.SRC);
    if (HAS_EXTENSION(G.DEST.MODUS)) write_extension(G.DEST);
}

}  // namespace

void WR_ALL_2() {
    G.OP_PATTERN += SHIFT(G.DEST.MODUS, 6) + SHIFT(G.SRC.MODUS, 11);
    write_two_operands();
}

void WR_ALL() {
    G.OP_PATTERN += SHIFT(G.DEST.MODUS, 14) + SHIFT(G.SRC.MODUS, 19);
    write_two_operands();
}

void GET_WR_ALL(int first) {
    GET_ADR(first);
    CHECK_OPERANDS();
    WR_ALL();
}

}  // namespace velmot
