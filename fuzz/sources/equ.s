; .EQU: named constants wherever a number is read.
SIZE    .EQU    16
BASE    .EQU    X'400
CHAR    .EQU    'A'
NEG     .EQU    -3
        MOVD    SIZE,R0
        ADDD    BASE,R1
        MOVB    CHAR,@BASE
        ADDQD   NEG,R2
        MOVD    R0,SIZE(SB)
        .BYTE   SIZE, CHAR
        .DOUBLE BASE+SIZE
        RET     0
