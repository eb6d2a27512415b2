; .OPT_ON: a move into the register that CHECK tests, and moves into
; three-byte and floating-point instructions.
        .OPT_ON
        MOVD    4(SB),R0
        CHECKD  R1,8(SB),R0
        MOVD    table[R2:D],R3
        CHECKD  R4,12(FP),R3
        MOVB    table,R5
        CHECKB  R6,bounds,R5
        MOVD    12(FP),R0
        NEGD    R0,R4
        MOVW    @X'100,R1
        ABSW    R1,R2
        MOVF    4(SB),F0
        ADDF    F0,F2
        MOVL    8(FP),F4
        MULL    F4,F6
        RET     0
table:  .DOUBLE 1, 2, 3
bounds: .BYTE   0, 9
