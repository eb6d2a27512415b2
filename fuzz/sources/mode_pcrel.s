; Program-counter relative: label, label(PC), label:D, and the $ forms.
start:  MOVD    table,R0
        MOVD    table(PC),R1
        ADDR    start,R2
        MOVD    R3,table:D
        BR      $+6
        BEQ     $
        ACBD    -1,R0,start
table:  .DOUBLE 0
