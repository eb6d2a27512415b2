; Macros with arguments and labels of their own, a repetition, an early end.
        .MACRO  SETMEM ADDR,REG
        MOVD    \REG,\ADDR
        .ENDM
        .MACRO  DELAY N
L\@:    ACBD    -1,\N,L\@
        .ENDM
        .MACRO  ONLY K
        .IF     \K == 0
        .EXITM
        .ENDIF
        ADDQD   \K,R0
        .ENDM
START:  SETMEM  0(R1),R4
        DELAY   R0
        DELAY   R1
        ONLY    0
        ONLY    2
        .REPT   3
        NOP
        .ENDR
        BR      START
