; .ALIGN: the next record starts at a multiple of the value.
        NOP
        .ALIGN  4
word:   .DOUBLE X'12345678
        MOVB    R0,R1
        .ALIGN  16
        .BYTE   1
        .ALIGN  2
        BR      word
