; Included by include.s: a routine of its own.
sub:    ADDQD   1,R0
        MOVD    R0,4(SB)
        RET     0
