// The opcode table's immediate size, for the rows whose operands take no
// immediate (Imm 0): Scond, JUMP, JSR, CXPD, WRVAL, RDVAL, FFS, MOVUS, MOVSU,
// ADDR, EXT, EXTS, CVTP, MOVM, CMPM, SPR and SMR. An immediate written for a
// source operand of such a row is error 17 " Immediate not allowed", and no
// image is written. The error is found when the operands have been read: the
// token shown is the last operand read, and the console names the line of
// the next token, line 2 after the last token of line 1, line 1 while a
// constant field of the statement follows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e_support.h"

namespace velmot::e2e {
namespace {

struct Refused {
    std::string statement;
    std::string token;  // the token in the error line
    int line = 2;
};

std::vector<Refused> refused_statements() {
    std::vector<Refused> cases;
    // Scond: every condition in every size, the operand an immediate.
    for (const char* cond : {"EQ", "NE", "CS", "CC", "HI", "LS", "GT", "LE", "FS", "FC", "LO", "HS", "LT", "GE"})
        for (const char* size : {"B", "W", "D"}) cases.push_back({std::string("S") + cond + size + " 5", "5"});
    for (const char* op : {"JUMP", "JSR", "CXPD", "WRVAL", "RDVAL"}) cases.push_back({std::string(op) + " 5", "5"});
    for (const char* op : {"FFSB", "FFSW", "FFSD", "MOVUSB", "MOVUSW", "MOVUSD", "MOVSUB", "MOVSUW", "MOVSUD", "ADDR"})
        cases.push_back({std::string(op) + " 5,R2", "R2"});
    for (const char* op : {"EXTB", "EXTW", "EXTD"}) cases.push_back({std::string(op) + " R3,5,R2,8", "R2", 1});
    for (const char* op : {"EXTSB", "EXTSW", "EXTSD"}) cases.push_back({std::string(op) + " 5,R2,3,5", "R2", 1});
    cases.push_back({"CVTP R3,5,R2", "R2"});
    for (const char* op : {"MOVMB", "MOVMW", "MOVMD", "CMPMB", "CMPMW", "CMPMD"})
        cases.push_back({std::string(op) + " 5,R1,4", "R1", 1});
    for (const char* op : {"SPRB UPSR", "SPRW MOD", "SPRD SB", "SMR MCR"}) cases.push_back({std::string(op) + ",5", "5"});
    return cases;
}

TEST(RowsWithoutImmediate, AnImmediateOperandIsRefused) {
    for (const Refused& c : refused_statements()) {
        Workspace ws;
        ws.write("prog.s", " " + c.statement + "\r\n NOP\r\n");
        const Result r = ws.run({"prog.s", "-bin"});
        EXPECT_EQ(r.status, 1) << c.statement;
        EXPECT_EQ(r.console, error_console(error_line(c.line, c.token, " Immediate not allowed"))) << c.statement;
        EXPECT_FALSE(ws.exists("code.bin")) << c.statement;
    }
}

// CINV takes a four-byte immediate: the options A (bit 17) and I (bit 16),
// the operand in bits 19-23 of 271E, then the immediate most significant
// byte first.
TEST(RowsWithoutImmediate, CinvReadsAFourByteImmediate) {
    const Assembly a = assemble_bin(" CINV A,100\r\n CINV I,X'12345678\r\n");
    EXPECT_EQ(a.status, 0) << a.console;
    EXPECT_EQ(a.image, "1E 27 A2 00 00 00 64 1E 27 A1 12 34 56 78");
}

}  // namespace
}  // namespace velmot::e2e
