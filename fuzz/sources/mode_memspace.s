; Memory space: d(SB), d(FP), d(SP).
        MOVD    4(SB),R0
        MOVD    R0,-8(FP)
        MOVD    12(SP),8(SB)
        ADDB    0(SB),1000(FP)
