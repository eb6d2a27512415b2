; String instructions with options, SETCFG, CINV.
        MOVSB
        MOVSD   [B]
        CMPSW   [B,W]
        SKPST   [U]
        MOVST
        SETCFG  [I,F,M,C]
        SETCFG
        CINV    A,I,R3
        CINV    D,R0
