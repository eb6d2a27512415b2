; .OPT_ON: quick moves merged into ADD, SUB and CMP.
        .OPT_ON
        MOVQD   3,R0
        ADDD    R0,R1
        MOVQD   -8,R0
        SUBD    R0,R2
        MOVQD   5,R0
        SUBD    R0,R3
        MOVQB   1,R0
        CMPB    R0,R4
        MOVQW   -2,R5
        ADDW    R5,R6
        RET     0
