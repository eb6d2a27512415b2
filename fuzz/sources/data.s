; .BYTE, .WORD, .DOUBLE, .QUAD: numbers, strings, labels and sums.
COUNT   .EQU    7
start:  .BYTE   1, 2, 'AB', 255, -1, 0
        .WORD   1, -2, X'FFFF, end-start
        .DOUBLE start+4, end-start, 5+3, 0-table
table:  .QUAD   1, -1, table+8
        .DOUBLE table-start-2, COUNT, -COUNT+1
        .BYTE   COUNT+1, B'1010
end:    RET     0
