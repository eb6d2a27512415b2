; .OPT_ON: a move of a power of two into MUL or DIV becomes a shift.
        .OPT_ON
        MOVD    8,R0
        MULD    R0,R1
        MOVQD   4,R0
        DIVD    R0,R2
        MOVQD   3,R0
        MULD    R0,R3
        MOVD    6,R0
        MULD    R0,R5
        MOVD    4(SB),R0
        DIVD    R0,R4
        MOVW    X'4000,R1
        MULW    R1,R7
        MOVB    64,R2
        DIVB    R2,R6
        RET     0
