; checksum.s - a small boot ROM for an NS32K board.
;
; Sums a table of words into R0 with a scaled-index loop, doubles the sum
; in a subroutine that saves its registers, stores the result at an
; absolute address and waits.

RESULT  .EQU    X'400           ; where the checksum goes
COUNT   .EQU    8               ; words in the table

start:  movd    0,r0            ; sum
        movd    0,r1            ; index
loop:   addw    table[r1:w],r0  ; sum += table[index]
        addqd   1,r1
        cmpd    COUNT,r1
        bgt     loop            ; backward branch
        bsr     double
        cmpqd   0,r0
        beq     empty           ; forward branch
        movd    r0,@RESULT
        br      done
empty:  movqd   -1,@RESULT
done:   wait
        br      done

; double: R0 := 2 * R0, through R2 to show the register list.
double: enter   [r2],0
        movd    r0,r2
        addd    r2,r0
        exit    [r2]
        ret     0

        .ALIGN  4
table:  .WORD   1, 2, 3, 4, 5, 6, 7, X'100
message:
        .ASCII  "checksum done\13 \10"   ; a blank ends an escape
