; Absolute: @n.
        MOVD    @X'100,R0
        MOVB    R1,@1000
        ADDD    @-4,@X'FFFF
        MOVW    @0,TOS
