; Register relative: d(Rn).
        MOVD    4(R0),R1
        MOVD    -8(R7),12(R2)
        ADDW    0(R1),R2
        MOVB    1000(R3),R0
        MOVD    100000(R4),R5
        MOVD    -520093696(R6),536870911(R7)
