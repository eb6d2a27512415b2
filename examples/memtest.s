; memtest.s - power-on RAM test for an NS32K board.
;
; Writes each pattern of the pattern table over the RAM block, reads every
; double word back and counts the ones that differ. The count is left at
; ERRCNT for the monitor, the LED latch turns green or red (chosen through a
; CASE table) and a message is copied to the console buffer with MOVSB.
; Fitting jumper 0 skips the test.

RAMBASE .EQU    X'2000          ; first byte of the block under test
RAMSIZE .EQU    1024            ; double words in the block
NPATS   .EQU    4               ; entries in the pattern table
ERRCNT  .EQU    X'1FFC          ; error count, just below the block
STACK   .EQU    X'1F00          ; initial stack pointer
CONBUF  .EQU    X'1000          ; console output buffer
MAXMSG  .EQU    32              ; longest message copied
LEDS    .EQU    X'F000          ; LED latch: 1 green, 2 red
JUMPERS .EQU    X'F001          ; configuration jumpers, bit 0 = no test

reset:  lprd    sp,STACK
        movqd   0,r5            ; no errors yet
        tbitb   0,@JUMPERS      ; jumper 0 fitted?
        bfs     skip            ; yes: report a pass untested
        movqd   0,r3            ; pattern number
patloop: movd   patterns[r3:d],r2
        bsr     fill
        bsr     check
        addqd   1,r3
        cmpqd   NPATS,r3
        bgt     patloop         ; until every pattern has been tried
        movd    r5,@ERRCNT
        cmpqd   0,r5
        sned    r6              ; 0 when the RAM is good, else 1
sel:    caseb   seltab[r6:b]    ; off to pass or fail

pass:   movqb   1,@LEDS         ; green
        addr    passmsg,r1
        br      report
fail:   movqb   2,@LEDS         ; red
        addr    failmsg,r1
report: movqd   0,r4            ; copy up to the terminating zero
        movd    MAXMSG,r0       ; but never more than this
        addr    @CONBUF,r2
        movsb   [u]
halt:   wait                    ; done: wait for a reset
        br      halt
skip:   br      pass            ; folded: BFS SKIP goes straight to PASS

; fill: write the pattern in R2 to every double word of the block.
fill:   save    [r0,r1]
        addr    @RAMBASE,r0
        movd    RAMSIZE,r1
floop:  movd    r2,0(r0)
        addqd   4,r0
        acbd    -1,r1,floop
        restore [r0,r1]
        ret     0

; check: read the block back and count in R5 the double words that differ
; from the pattern in R2.
check:  save    [r0,r1,r4]
        addr    @RAMBASE,r0
        movd    RAMSIZE,r1
cloop:  movd    0(r0),r4
        cmpd    r2,r4
        beq     cnext
        addqd   1,r5            ; one more bad double word
cnext:  addqd   4,r0
        acbd    -1,r1,cloop
        restore [r0,r1,r4]
        ret     0

; CASE offsets are counted from the CASE instruction itself.
seltab: .BYTE   pass-sel, fail-sel
        .ALIGN  4
patterns: .DOUBLE X'55555555, X'AAAAAAAA, 0, -1
; a blank ends a \ escape, so the escapes are written apart
passmsg: .ASCII "RAM test passed\13 \10 \0"
failmsg: .ASCII "RAM test FAILED\13 \10 \0"
