; Expressions with groups and character constants, long names, escapes.
COUNT           .EQU    3
FRAME_OFFSET_OF_SAVED_SP .EQU 36+8*4
SQUARE          .EQU    (COUNT+1)*(COUNT+1)
START_OF_THE_BOOT_CODE:
                MOVD    (COUNT+3)*4,R0
                MOVD    -(2+1)*2,R1
                MOVD    FRAME_OFFSET_OF_SAVED_SP(R2),R3
                ADDB    'a'-'A',R0
                CMPD    R0,'A'+1
                MOVD    4*(1+2)(R1),R0
                MOVD    EXT((1+2))+(SQUARE-1),R0
                ENTER   [ ],(4+4)*2
                BSR     A_ROUTINE_WITH_A_LONG_NAME
                BR      START_OF_THE_BOOT_CODE
A_ROUTINE_WITH_A_LONG_NAME:
                RET     (2+3)*4
                .ASCII  "Hi\r\n\t\\\'"
                .DOUBLE (SQUARE<<2)|1, 5+-2, 1+'a'
TABLE_END:      .QUAD   TABLE_END+X'FFFFFFFF, (TABLE_END-START_OF_THE_BOOT_CODE)/2
