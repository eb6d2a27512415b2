; Register operands.
        MOVD    R0,R1
        ADDB    R7,R6
        NEGW    R3,R3
        MOVF    F0,F2
        ADDL    F4,F6
        MOVDF   R2,F1
