; .EXTERNA declares external routines; CXP calls one by its number.
        .EXTERNAL PUTC, GETC
        .EXTERNA  INIT
        CXP     GETC
        CXP     PUTC
        CXP     INIT
        CXPD    EXT(1)
        RET     0
