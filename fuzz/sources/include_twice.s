; An include file read twice, with statements after it on the same line.
        .INCLUDE 'inc_plain.s'  NOP
        MOVD    R0,R1
        .INCLUDE 'inc_plain.s'
        RET     0
