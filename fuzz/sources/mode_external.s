; External: EXT(n), EXT(n)+m, EXT(n)-m.
        MOVD    EXT(1),R0
        MOVD    EXT(2)+8,R1
        MOVD    R2,EXT(3)-4
        ADDW    EXT(0)+1000,EXT(5)
