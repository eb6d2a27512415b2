; .OPT_ON: a move is merged into the instruction that uses its result.
        .OPT_ON
        MOVD    4(FP),R0
        ADDD    R0,R1
        MOVQD   2,R2
        CMPD    R2,R3
        MOVD    X'20,R0
        MULD    R0,R7
        MOVL    8(SB),F0
        SUBL    F0,F2
        .OPT_OFF
        MOVD    R5,R0
        ADDD    R0,R6
        .OPT_ON
        MOVQD   -1,R0
        ADDD    R0,R4
        RET     0
