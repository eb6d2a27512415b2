; Included twice by include_twice.s; it defines no label. Its last line has no line end.
        ADDQD   1,R0
        MOVD    R0,4(SB)
        NOP
        NOP