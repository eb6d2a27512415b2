#include "encoding/peephole.h"

#include "encoding/opcode_table.h"
#include "image/code_image.h"
#include "operands/emission.h"
#include "state/state.h"

namespace velmot {

namespace {

// The current instruction reads the register the move just loaded, with the
// move's operand size (and, unless for CHECK, has a register destination).
inline bool matches(bool flag, bool need_reg_dest = true) {
    return flag && G.MOV_AGE == 1 && G.MOV_DEST == G.SRC.MODUS && G.MOV_IMME == G.IMME && (!need_reg_dest || G.DEST.MODUS <= 7);
}

// The current statement gets no record of its own: INSTRUC is the move's
// record again. Returns the position of the move's first byte.
int32_t withdraw_record() {
    --G.INSTRUC;
    --G.OP_NUM;
    return G.INST_MEM[G.INSTRUC];
}

inline uint8_t low_byte(int32_t v) { return static_cast<uint8_t>(static_cast<uint32_t>(v) & 0xFF); }

// The destination register of a three-byte format over bytes 1 and 2.
void set_three_byte_head(int32_t j) {
    SET_IMAGE_BYTE(j, low_byte(G.OP_PATTERN));
    SET_IMAGE_BYTE(j + 1, low_byte(((G.OP_PATTERN >> 8) & 0x3F) + ((G.DEST.MODUS & 3) << 6)));
    SET_IMAGE_BYTE(j + 2, low_byte((IMAGE_BYTE(j + 2) & 0xF8) | (G.DEST.MODUS >> 2)));
}

// The move's last label reference, if it belongs to the move's record.
inline bool move_has_last_reference() {
    return G.S_LABELS > 0 && G.SOURCE_INS[G.S_LABELS] == G.INSTRUC;
}

// MAKE_OPT: the three-byte instruction takes the move's source operand; the
// move's bytes move one position up.
void MAKE_OPT() {
    const int32_t j = withdraw_record();
    if (move_has_last_reference()) MOVE_LAST_REFERENCE(1);
    MOVE_IMAGE_BYTES(j, j + G.INST_LENG[G.INSTRUC], 1);
    set_three_byte_head(j);
    ++G.MEM_POI;
}

int power_of_two(int32_t value) {
    int k = 1;
    while (k < 30 && INC_VALUE(k) != value) ++k;
    return INC_VALUE(k) == value ? k : 0;
}

}  // namespace

bool QUICK_MERGE(int32_t kept_disp1_s) {
    if (!matches(G.MOV_SHORT)) return false;
    if (G.TYPUS == CL_SUB) {
        // SUB after MOVQ k,Rx: ADDQ -k,Ry, except for k = -8.
        if (kept_disp1_s == -8) {
            WR_ALL_2();
            return true;
        }
        const int32_t j = withdraw_record();
        const int32_t n = static_cast<int32_t>((0u - static_cast<uint32_t>(kept_disp1_s)) & 0xF);
        SET_IMAGE_BYTE(j, low_byte((IMAGE_BYTE(j) & 0x0F) + ((n & 1) << 7)));
        SET_IMAGE_BYTE(j + 1, low_byte((n >> 1) + (G.DEST.MODUS << 3)));
        return true;
    }
    const int32_t j = withdraw_record();
    SET_IMAGE_BYTE(j, low_byte(((G.OP_PATTERN & 0x1C) << 2) | (IMAGE_BYTE(j) & 0x8F)));
    SET_IMAGE_BYTE(j + 1, low_byte((IMAGE_BYTE(j + 1) & 7) + (G.DEST.MODUS << 3)));
    return true;
}

bool TWO_BYTE_MERGE() {
    if (!matches(G.MOV_NORM)) return false;
    const int32_t j = withdraw_record();
    SET_IMAGE_BYTE(j, low_byte((G.OP_PATTERN & 0x3F) + ((G.DEST.MODUS & 3) << 6)));
    SET_IMAGE_BYTE(j + 1, low_byte((IMAGE_BYTE(j + 1) & 0xF8) + (G.DEST.MODUS >> 2)));
    return true;
}

void OPT_INT() {
    if (matches(G.MOV_NORM))
        MAKE_OPT();
    else
        WR_ALL();
}

bool FLOAT_MERGE() {
    if (!matches(G.MOV_FLOAT)) return false;
    set_three_byte_head(withdraw_record());
    return true;
}

bool CHECK_MERGE() {
    if (!matches(G.MOV_NORM, false)) return false;
    G.MEM_POI = withdraw_record();
    if (move_has_last_reference()) WITHDRAW_LAST_REFERENCE();
    const Operand& kept = G.CHECK_SRC;
    G.SRC.DISP1 = kept.DISP1;
    G.SRC.DISP2 = kept.DISP2;
    G.SRC.INDEX = kept.INDEX;
    G.SRC.PC_NUM = kept.PC_NUM;
    if (G.SRC.INDEX != -1) {
        G.SRC.MODUS = (IMAGE_BYTE(G.MEM_POI + 1) >> 3) & 0x1F;
        G.SRC.MODUS_IN = kept.MODUS;
    } else {
        G.SRC.MODUS = kept.MODUS;
    }
    G.SRC.LAB = kept.LAB;
    G.SRC.PLACE = kept.PLACE;
    return true;
}

bool MULDIV_MERGE() {
    if (!matches(G.MOV_NORM || G.MOV_SHORT)) return false;
    const bool immediate_move =
        G.MOV_SHORT || (G.MOV_NORM && (IMAGE_BYTE(G.INST_MEM[G.INSTRUC - 1] + 1) & 0xF8) == 0xA0);
    if (!immediate_move) {
        MAKE_OPT();
        return true;
    }
    const int k = power_of_two(G.SRC.DISP1);
    if (k == 0) {
        if (G.MOV_SHORT) return false;
        MAKE_OPT();
        return true;
    }
    // The move of a power of two and the MUL or DIV become one shift.
    const int32_t j = withdraw_record();
    const bool mul = IS_MUL(G.OP_PATTERN);
    SET_IMAGE_BYTE(j, 0x4E);
    SET_IMAGE_BYTE(j + 2, low_byte((G.DEST.MODUS >> 2) | 0xA0));
    SET_IMAGE_BYTE(j + 1, low_byte(((G.OP_PATTERN >> 8) & 3) | (mul ? 0x14 : 4) | ((G.DEST.MODUS & 3) << 6)));
    SET_IMAGE_BYTE(j + 3, low_byte(mul ? k : -k));
    G.MEM_POI = j + 4;
    return true;
}

void RECORD_MOVE(MoveKind kind, int32_t parsed_dest_mode) {
    // A move of an immediate valued in the closing phase is merged into nothing.
    const bool reg_dest = G.OPTIMAL && parsed_dest_mode >= 0 && parsed_dest_mode <= 7 && G.SRC.DEFERRED < 0;
    G.MOV_SHORT = kind == MoveKind::QUICK && reg_dest;
    G.MOV_NORM = kind == MoveKind::NORMAL && reg_dest;
    G.MOV_FLOAT = kind == MoveKind::FLOAT && reg_dest;
    G.MOV_DEST = G.DEST.MODUS;
    G.MOV_AGE = 0;
    G.MOV_IMME = G.IMME;
}

}  // namespace velmot
