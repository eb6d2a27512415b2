; Memory relative: d2(d1(FP)), d2(d1(SP)), d2(d1(SB)).
        MOVD    4(8(FP)),R0
        MOVD    0(0(SP)),R1
        ADDD    2(-4(SB)),4(8(FP))
        MOVB    R2,-100(300(SP))
