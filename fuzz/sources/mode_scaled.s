; Scaled index: base[Rn:B], [Rn:W], [Rn:D], [Rn:Q].
        MOVD    table[R1:D],R0
        MOVB    R0,4(SB)[R2:B]
        ADDW    R1[R3:W],R4
        MOVD    8(FP)[R7:Q],TOS
        MOVD    @X'100[R0:B],R1
        MOVD    4(8(FP))[R5:W],EXT(1)[R6:D]
table:  .DOUBLE 1, 2
