; selftest.s - a self-checking program for National's DB32016 board
; (NS32016 CPU, NS32081 FPU, i8251 UART), as MAME emulates it.
;
; Every check computes a value at run time and compares it with the value
; the NS32K architecture gives; a check that fails prints "FAIL n" (n its
; number) on the UART. At the end the program prints the number of checks
; made and PASS, or FAILED with the number of failures. A trap prints
; "TRAP v AT n" (v the vector, n the last check begun) and stops.
;
; Build and run (the two EPROMs of the board hold the even and the odd
; bytes; mame names them after the board's own monitor ROMs):
;   velmot selftest.s rom.bin -bin -32 -lanes 2
;   mkdir -p roms/db32016
;   cp rom_0.bin roms/db32016/007346__0025.u18
;   cp rom_1.bin roms/db32016/007346__0018.u15
;   mame db32016 -rompath roms -video none -sound none -nothrottle \
;        -seconds_to_run 5 -skip_gameinfo -j2 printer -prin out.txt
; out.txt then holds the banner and "CHECKS 279 PASS".

UDATA   .EQU    X'C00000        ; UART data (low byte lane)
USTAT   .EQU    X'C00002        ; UART status and command
CHECKNO .EQU    X'8000          ; number of the check being made
FAILS   .EQU    X'8004          ; checks failed so far
FPVAL   .EQU    X'9800          ; frame pointer of the memory tests
SBVAL   .EQU    X'A000          ; static base
SCRATCH .EQU    X'9A00          ; scratch memory
EXTAREA .EQU    X'9C00          ; what the link table points at
DBASE   .EQU    X'18000         ; base of the displacement tests
STACK   .EQU    X'27F00         ; initial stack pointer

; One check: compares GOT with WANT in size S (B, W or D).
        .MACRO  CHK S,GOT,WANT
        ADDQD   1,@CHECKNO
        CMP\S   \WANT,\GOT
        BEQ     E\@
        BSR     FAILED
E\@:
        .ENDM
        .MACRO  EXPECT GOT,WANT
        CHK     D,\GOT,\WANT
        .ENDM

; A conditional branch after CMPD A,B that must, or must not, be taken.
        .MACRO  TAKEN BC,A,B
        ADDQD   1,@CHECKNO
        CMPD    \A,\B
        \BC     T\@
        BSR     FAILED
T\@:
        .ENDM
        .MACRO  NOTTAKEN BC,A,B
        ADDQD   1,@CHECKNO
        CMPD    \A,\B
        \BC     N\@
        BR      K\@
N\@:    BSR     FAILED
K\@:
        .ENDM

; A value stored through OFF(BASE) must land at DBASE+OFF, whose address
; is computed by addition: checks every displacement size.
        .MACRO  DISPCHK BASE,OFF,VAL
        MOVD    DBASE,R2
        ADDD    \OFF,R2
        MOVQD   0,0(R2)
        MOVD    \VAL,\OFF(\BASE)
        EXPECT  0(R2),\VAL
        .ENDM

; The address of a label as the instruction computes it, against the
; address the data directive stores for it.
        .MACRO  ADDRCHK LAB,WORD
        ADDR    \LAB,R0
        EXPECT  R0,\WORD
        .ENDM

; A trap vector's entry: prints the vector's number.
        .MACRO  TRAPSTUB N
TS\N:   MOVD    \N,R4
        BR      TRAPPED
        .ENDM

; ---------------------------------------------------------------- reset
START:  BR      MAIN
        .ALIGN  8
ABS8:   .DOUBLE X'0A0B0C0D      ; at 8: an absolute address of one byte
GAP:    .BYTE   X'11            ; at 12, then the default fill
        .ALIGN  100
ABS100: .DOUBLE X'1A1B1C1D      ; at 100: an absolute address of two bytes

; The module: static base, link table, program base.
        .ALIGN  4
MODDESC: .DOUBLE SBVAL,LINKTAB,0
        .EXTERNAL EXTDATA,XROUT,EXTMORE
LINKTAB: .DOUBLE EXTAREA        ; EXT(0)
        .WORD   MODDESC,XR      ; XROUT: module and offset
        .DOUBLE EXTAREA+X'100   ; EXT(2)

; The dispatch table of the traps: module and offset of each stub.
INTTAB: .WORD   MODDESC,TS0,MODDESC,TS1,MODDESC,TS2,MODDESC,TS3
        .WORD   MODDESC,TS4,MODDESC,SVCH,MODDESC,TS6,MODDESC,TS7
        .WORD   MODDESC,TS8,MODDESC,TS9,MODDESC,TS10,MODDESC,TS11
        .WORD   MODDESC,TS12,MODDESC,TS13,MODDESC,TS14,MODDESC,TS15

MAIN:   LPRD    SP,STACK
        LPRD    SB,SBVAL
        ADDR    INTTAB,R0
        LPRD    INTBASE,R0
        ADDR    MODDESC,R0
        LPRW    MOD,R0
        SETCFG  [F]
        MOVQD   0,@CHECKNO
        MOVQD   0,@FAILS
        MOVQB   0,@USTAT        ; the 8251 after reset: three zeros,
        MOVQB   0,@USTAT        ; an internal reset,
        MOVQB   0,@USTAT
        MOVB    X'40,@USTAT
        MOVB    X'4E,@USTAT     ; mode: 8 bits, no parity, 1 stop, x16
        MOVB    X'37,@USTAT     ; command: transmit and receive on
        ADDR    BANNER,R1
        BSR     PUTS

; ------------------------------------------- immediates, data and quick forms
        MOVD    X'12345678,R0
        EXPECT  R0,DW1          ; an immediate against a .DOUBLE
        MOVW    X'BEEF,R0
        CHK     W,R0,WD1
        MOVB    X'C3,R0
        CHK     B,R0,BY1
        EXPECT  DW1,X'12345678
        CHK     W,WD1,X'BEEF
        CHK     B,BY1,X'C3
        MOVQD   -8,R0
        EXPECT  R0,MINUS8
        MOVQD   7,R1
        EXPECT  R1,SEVEN
        MOVD    -8,R0           ; MOVQD
        EXPECT  R0,MINUS8
        MOVD    8,R0            ; no quick form: the immediate
        EXPECT  R0,EIGHT
        MOVD    X'FFFFFF80,R0
        EXPECT  R0,-128
        MOVD    100,R1
        ADDD    7,R1            ; ADDQD 7
        EXPECT  R1,107
        ADDD    -8,R1           ; ADDQD -8
        EXPECT  R1,99
        ADDD    8,R1            ; the immediate
        EXPECT  R1,107
        SUBD    8,R1            ; ADDQD -8
        EXPECT  R1,99
        SUBD    -8,R1           ; the immediate
        EXPECT  R1,107
        SUBD    -7,R1           ; ADDQD 7
        EXPECT  R1,114
        ADDQD   -1,R1
        EXPECT  R1,113
        MOVD    X'7FFF,R2
        ADDW    1,R2            ; word arithmetic leaves the upper half
        EXPECT  R2,X'8000
        MOVD    END-START,R0    ; an immediate computed from labels
        EXPECT  R0,SIZE
        MOVD    (3+4)*5-X'10,R0
        EXPECT  R0,19

; ------------------------------------------------------- addressing modes
        MOVD    R0,R7           ; register
        EXPECT  R7,19
        ADDR    DTAB,R1         ; register relative
        EXPECT  8(R1),X'33333333
        EXPECT  DTAB+4,X'22222222       ; program counter relative
        EXPECT  DTAB(PC),X'11111111
        EXPECT  @8,X'0A0B0C0D           ; absolute, one-byte address
        EXPECT  @100,X'1A1B1C1D         ; absolute, two-byte address
        MOVZBD  @12,R0
        EXPECT  R0,X'11
        MOVZBD  @13,R0                  ; the gap of the binary image
        EXPECT  R0,X'FF
        MOVD    X'CAFE0001,@SCRATCH     ; absolute, four-byte address
        MOVD    @SCRATCH,R0
        EXPECT  R0,X'CAFE0001
        LPRD    FP,FPVAL
        MOVD    X'F00D0001,8(FP)        ; memory space FP
        EXPECT  @FPVAL+8,X'F00D0001
        MOVD    X'5B000001,12(SB)       ; memory space SB
        EXPECT  @SBVAL+12,X'5B000001
        SPRD    SP,R6                   ; top of stack and memory space SP
        MOVD    X'57AC0001,TOS
        EXPECT  0(SP),X'57AC0001
        SPRD    SP,R0
        ADDQD   4,R0
        EXPECT  R0,R6
        MOVD    TOS,R0
        EXPECT  R0,X'57AC0001
        SPRD    SP,R0
        EXPECT  R0,R6
        MOVD    3,TOS
        ADDD    TOS,R0                  ; a read from the stack pops it
        SPRD    SP,R1
        EXPECT  R1,R6
        SUBD    R6,R0
        EXPECT  R0,3
        ; memory relative
        MOVD    SCRATCH+X'10,8(FP)
        MOVD    X'3E3E0001,@SCRATCH+X'14
        EXPECT  4(8(FP)),X'3E3E0001
        MOVD    SCRATCH+X'10,12(SB)
        EXPECT  4(12(SB)),X'3E3E0001
        MOVD    SCRATCH+X'10,TOS
        EXPECT  4(0(SP)),X'3E3E0001
        ADJSPB  -4
        SPRD    SP,R0
        EXPECT  R0,R6
        MOVD    SCRATCH+X'10,200(FP)    ; two-byte inner and outer
        MOVD    X'3E3E0002,@SCRATCH+X'10+100
        EXPECT  100(200(FP)),X'3E3E0002
        MOVD    SCRATCH+X'10,-8(FP)
        MOVD    X'3E3E0003,@SCRATCH+X'10-4
        EXPECT  -4(-8(FP)),X'3E3E0003
        MOVD    X'3E3E0004,@SCRATCH+X'10+40000  ; four-byte outer
        EXPECT  40000(8(FP)),X'3E3E0004
        MOVD    SCRATCH+X'10,@SBVAL+40000       ; four-byte inner
        EXPECT  4(40000(SB)),X'3E3E0001
        ; external: through the link table of the module
        MOVD    X'E0E00001,EXT(0)+8
        EXPECT  @EXTAREA+8,X'E0E00001
        MOVD    X'E0E00002,@EXTAREA+X'100-4
        EXPECT  EXT(2)-4,X'E0E00002
        MOVD    X'E0E00003,@EXTAREA
        EXPECT  EXT(0),X'E0E00003
        ; scaled index
        MOVQD   3,R2
        MOVZBD  BTAB[R2:B],R0
        EXPECT  R0,X'B3
        MOVZWD  WTAB[R2:W],R0
        EXPECT  R0,X'D3C3
        EXPECT  DTAB[R2:D],X'44444444
        ADDR    QTAB[R2:Q],R0
        EXPECT  R0,QTAB24
        ADDR    DTAB,R1
        EXPECT  4(R1)[R2:D],X'55555555
        MOVD    X'1D1D0001,@SCRATCH+X'40
        MOVQD   2,R3
        EXPECT  @SCRATCH+X'38[R3:D],X'1D1D0001
        MOVW    X'5B5B,@SBVAL+8
        CHK     W,4(SB)[R3:W],X'5B5B
        MOVB    X'A7,@SCRATCH+X'16
        CHK     B,4(8(FP))[R3:B],X'A7
        MOVD    DTAB[R2:D],@SCRATCH+X'50[R3:D]   ; both operands indexed
        EXPECT  @SCRATCH+X'58,X'44444444
        MOVQD   -1,R3                   ; a negative index
        EXPECT  DTAB+8[R3:D],X'22222222

; -------------------------------------------- displacement sizes at their edges
        MOVD    DBASE,R1
        LPRD    FP,DBASE
        LPRD    SB,DBASE
        DISPCHK R1,63,X'D1500001
        DISPCHK R1,64,X'D1500002
        DISPCHK R1,-64,X'D1500003
        DISPCHK R1,-65,X'D1500004
        DISPCHK R1,8191,X'D1500005
        DISPCHK R1,8192,X'D1500006
        DISPCHK R1,-8192,X'D1500007
        DISPCHK R1,-8193,X'D1500008
        DISPCHK R1,40000,X'D1500009
        DISPCHK R1,-40000,X'D150000A
        DISPCHK FP,-65,X'D150000B
        DISPCHK FP,8192,X'D150000C
        DISPCHK FP,-8193,X'D150000D
        DISPCHK FP,40000,X'D150000E
        DISPCHK SB,64,X'D150000F
        DISPCHK SB,-8192,X'D1500010
        DISPCHK SB,-40000,X'D1500011
        SPRD    SP,R6
        LPRD    SP,DBASE
        MOVD    X'D1500012,-8193(SP)
        MOVD    X'D1500013,8191(SP)
        LPRD    SP,R6
        EXPECT  @DBASE-8193,X'D1500012
        EXPECT  @DBASE+8191,X'D1500013
        MOVD    DBASE+X'200,@DBASE+50
        MOVD    X'D1500014,100(50(SB))  ; inner 1 byte, outer 2 bytes
        EXPECT  @DBASE+X'200+100,X'D1500014
        LPRD    SB,SBVAL
        LPRD    FP,FPVAL

; ------------------------------------------------ branches, both ways
        TAKEN   BEQ,5,5
        NOTTAKEN BEQ,5,6
        TAKEN   BNE,5,6
        NOTTAKEN BNE,5,5
        TAKEN   BGT,6,5
        NOTTAKEN BGT,5,6
        NOTTAKEN BGT,-1,0
        TAKEN   BGT,100000,-100000
        TAKEN   BLE,5,6
        TAKEN   BLE,5,5
        NOTTAKEN BLE,6,5
        TAKEN   BLT,5,6
        TAKEN   BLT,-100000,100000
        NOTTAKEN BLT,5,5
        TAKEN   BGE,5,5
        TAKEN   BGE,6,5
        NOTTAKEN BGE,5,6
        TAKEN   BHI,-1,0
        NOTTAKEN BHI,0,-1
        NOTTAKEN BHI,5,5
        TAKEN   BLS,0,-1
        TAKEN   BLS,5,5
        NOTTAKEN BLS,-1,0
        TAKEN   BLO,0,-1
        NOTTAKEN BLO,5,5
        NOTTAKEN BLO,-1,0
        TAKEN   BHS,-1,0
        TAKEN   BHS,5,5
        NOTTAKEN BHS,0,-1
        ; carry and flag
        ADDQD   1,@CHECKNO
        MOVD    -1,R0
        ADDQD   1,R0
        BCS     1F
        BSR     FAILED
1:      ADDQD   1,@CHECKNO
        MOVQD   1,R0
        ADDQD   1,R0
        BCC     1F
        BSR     FAILED
1:      ADDQD   1,@CHECKNO
        MOVQD   4,R0
        TBITD   2,R0
        BFS     1F
        BSR     FAILED
1:      ADDQD   1,@CHECKNO
        TBITD   1,R0
        BFC     1F
        BSR     FAILED
1:
        ; the program counter relative branch $+n
        MOVQD   0,R0
        BR      $+4
        MOVQD   1,R0            ; jumped over
        EXPECT  R0,0
        ; far branches: four-byte displacements, forward and back
        MOVQD   0,R3
        BR      FARF            ; R3: 0 1 3 4 5 7
FARB:   ADDQD   2,R3
        CMPQD   7,R3
        BEQ     FARCHK          ; forward, taken the second time
        BR      FARF
FAR1:   .DOUBLE X'FA12FA12
        .SPACE  9000,X'A2
FARF:   ADDQD   1,R3
        CMPQD   1,R3
        BEQ     FARB            ; back, taken the first time
        ADDQD   1,R3
        BR      FARB
FAR2:   .DOUBLE X'FA12FA12
FARCHK: EXPECT  R3,7
        CHK     D,FAR2,FAR1     ; two fields in one instruction
        ADDRCHK FAR1,FAR1A
        ADDRCHK FAR2,FAR2A
        ADDRCHK FARF,FARFA
        ADDRCHK FAR1:D,FAR1A
        ; two-byte displacements
        MOVQD   0,R3
        BR      MIDF
MIDB:   ADDQD   2,R3
        BR      MIDCHK
MID1:   .SPACE  200,X'A2
MIDF:   ADDQD   1,R3
        BR      MIDB
MIDCHK: EXPECT  R3,3
        ADDRCHK MID1,MID1A
        ADDRCHK MIDF,MIDFA
        ; a branch kept long on request
        MOVQD   0,R3
        BR      1F:D
        MOVQD   1,R3
1:      EXPECT  R3,0
        ; branches that shrink twice: over code that shrinks itself
        MOVQD   0,R3
SHB:    ADDQD   1,R3
        CMPQD   2,R3
        BEQ     SHDONE
        BR      SHSKIP
        .REPT   16
        BR      SHB
        .ENDR
SHSKIP: BR      SHB
SHDONE: EXPECT  R3,2
        ADDRCHK SHB,SHBA
        ADDRCHK SHSKIP,SHSKIPA
        ADDRCHK SHDONE,SHDONEA
        ; numeric local labels and branch folding
        MOVQD   0,R0
        MOVQD   5,R1
1:      ADDQD   2,R0            ; five times
        ACBD    -1,R1,1B
        EXPECT  R0,10
        EXPECT  R1,0
        MOVQD   0,R0
        BR      2F
1:      MOVQD   1,R0            ; not reached
2:      BEQ     1F              ; the flags still say equal
        BR      1B
1:      EXPECT  R0,0
        MOVQD   0,R3
        CMPQD   0,R3
        BEQ     FOLD1           ; folded: goes to FOLD2 directly
        ADDQD   1,R3
FOLD1:  BR      FOLD2
        ADDQD   1,R3
FOLD2:  EXPECT  R3,0
        ; subroutines, jumps and cases
        MOVQD   0,R0
        BSR     INC5
        EXPECT  R0,5
        JSR     INC5
        EXPECT  R0,10
        ADDR    INC5,R1
        JSR     0(R1)
        EXPECT  R0,15
        ADDR    1F,R1
        JUMP    0(R1)
        MOVQD   0,R0
1:      EXPECT  R0,15
        SPRD    SP,R6
        MOVD    30,TOS
        MOVD    12,TOS
        BSR     SUBARGS         ; returns 30-12, pops both
        EXPECT  R0,18
        SPRD    SP,R1
        EXPECT  R1,R6
        MOVQD   2,R0
CASE1:  CASEB   CTAB[R0:B]
C0:     MOVQD   0,R5
        BR      CEND
C1:     MOVQD   1,R5
        BR      CEND
C2:     MOVQD   2,R5
        BR      CEND
CTAB:   .BYTE   C0-CASE1,C1-CASE1,C2-CASE1
CEND:   EXPECT  R5,2
        MOVQD   0,R0            ; a call through the link table
        CXP     XROUT
        EXPECT  R0,77
        SPRD    SP,R1
        EXPECT  R1,R6
        SPRD    SB,R1
        EXPECT  R1,SBVAL
        MOVQD   0,R0            ; a trap through the dispatch table
        SVC
        NOP
        EXPECT  R0,1
        SPRD    SP,R1
        EXPECT  R1,R6
        ; registers saved and restored, a frame
        MOVQD   1,R0
        MOVQD   2,R2
        MOVQD   7,R7
        SAVE    [R0,R2,R7]
        MOVQD   0,R0
        MOVQD   0,R2
        MOVQD   0,R7
        RESTORE [R0,R2,R7]
        EXPECT  R0,1
        EXPECT  R2,2
        EXPECT  R7,7
        SPRD    SP,R1
        EXPECT  R1,R6
        MOVQD   3,R3
        MOVQD   4,R4
        BSR     FRAMED
        EXPECT  R0,1234
        EXPECT  R3,3
        EXPECT  R4,4
        SPRD    FP,R1
        EXPECT  R1,FPVAL
        SPRD    SP,R1
        EXPECT  R1,R6

; --------------------------------------------------- integer instructions
        MOVD    5,R0
        MULD    8,R0            ; LSHD 3
        EXPECT  R0,40
        MOVD    -7,R1
        DIVW    4,R1            ; ASHW -2: rounds down like DIV
        CHK     W,R1,-2
        MOVD    -7,R1
        DIVD    2,R1
        EXPECT  R1,-4
        MOVD    -7,R1
        QUOD    2,R1
        EXPECT  R1,-3
        MOVD    -7,R1
        REMD    2,R1
        EXPECT  R1,-1
        MOVD    -7,R1
        MODD    2,R1
        EXPECT  R1,1
        MOVD    1000,R1
        MULD    -3,R1
        EXPECT  R1,-3000
        MOVD    X'10000,R2      ; MEID: 64-bit product in R2, R3
        MEID    X'30001,R2
        EXPECT  R2,X'10000
        EXPECT  R3,3
        MOVQD   0,R3            ; DEID: remainder in R2, quotient in R3
        MOVD    100,R2
        DEID    7,R2
        EXPECT  R2,2
        EXPECT  R3,14
        MOVXBD  -128,R0
        EXPECT  R0,-128
        MOVZBD  X'80,R0
        EXPECT  R0,128
        MOVXWD  X'8001,R0
        EXPECT  R0,X'FFFF8001
        MOVD    X'12345678,R0
        ROTD    8,R0
        EXPECT  R0,X'34567812
        ROTD    -4,R0
        EXPECT  R0,X'23456781
        LSHD    -8,R0
        EXPECT  R0,X'00234567
        MOVD    -256,R0
        ASHD    -4,R0
        EXPECT  R0,-16
        COMD    X'0F0F0F0F,R0
        EXPECT  R0,X'F0F0F0F0
        NEGD    5,R0
        EXPECT  R0,-5
        ABSD    R0,R1
        EXPECT  R1,5
        MOVD    X'F0,R0
        ANDD    X'3C,R0
        ORD     X'100,R0
        XORD    X'101,R0
        BICD    X'20,R0
        EXPECT  R0,X'11
        MOVD    -1,R0           ; carry into the next word
        MOVQD   0,R1
        ADDD    1,R0
        ADDCD   0,R1
        EXPECT  R1,1
        MOVQD   1,R2
        SUBD    R2,R0           ; a borrow (SUBD 1 would be ADDQD -1)
        SUBCD   0,R1
        EXPECT  R1,0
        MOVQD   0,R0
        SBITD   5,R0
        EXPECT  R0,32
        CBITD   5,R0
        EXPECT  R0,0
        CMPD    3,3
        SEQB    R0
        CHK     B,R0,1
        CMPD    3,4
        SEQB    R0
        CHK     B,R0,0
        MOVD    X'100,R0
        MOVQB   0,R1
        FFSD    R0,R1
        CHK     B,R1,8
        MOVD    X'F8,R1
        EXTSD   R1,R2,3,5
        EXPECT  R2,31
        MOVQD   0,R2
        INSSD   X'A5,R2,4,8
        EXPECT  R2,X'A50
        ADDR    DTAB,R1
        MOVD    8,R0 
        EXTD    R0,0(R1),R2,8   ; bits 8..15 of the table: 11
        EXPECT  R2,X'11
        MOVD    X'99,R0
        MOVQD   2,R1
        INDEXB  R0,9,R1         ; R0 * (9 + 1) + R1
        EXPECT  R0,X'99*10+2
        MOVD    12,R1
        ADDQD   1,@CHECKNO
        CHECKD  R0,BOUNDS,R1    ; within 5..20: R0 = 12 - 5
        BFC     1F
        BSR     FAILED
1:      EXPECT  R0,7
        MOVD    21,R1
        ADDQD   1,@CHECKNO
        CHECKD  R0,BOUNDS,R1
        BFS     1F
        BSR     FAILED
1:      ADDR    DTAB,R1         ; strings and blocks
        MOVD    SCRATCH+X'80,R2
        MOVQD   3,R0
        MOVSD
        EXPECT  R0,0
        EXPECT  @SCRATCH+X'88,X'33333333
        MOVMD   DTAB,@SCRATCH+X'A0,4
        EXPECT  @SCRATCH+X'AC,X'44444444
        ADDR    ASC1+3,R1       ; backwards, from the last byte
        MOVD    SCRATCH+X'F3,R2
        MOVQD   4,R0
        MOVSB   [B]
        EXPECT  @SCRATCH+X'F0,X'44434241
        ADDR    ASC1,R1
        ADDR    ASC1,R2
        MOVQD   7,R0
        CMPSB
        EXPECT  R0,0
        SPRW    MOD,R0
        ADDR    MODDESC,R1
        CHK     W,R0,R1

; --------------------------------------------------------- merged forms
        MOVD    100,R0
        MOVD    10,R1
        .OPT_ON
        MOVQD   3,R0
        ADDD    R0,R1           ; ADDQD 3,R1: R0 keeps its value
        .OPT_OFF
        EXPECT  R1,13
        EXPECT  R0,100
        .OPT_ON
        MOVQD   3,R0
        SUBD    R0,R1           ; ADDQD -3,R1
        .OPT_OFF
        EXPECT  R1,10
        EXPECT  R0,100
        MOVD    X'11,8(FP)
        MOVD    5,R5
        .OPT_ON
        MOVD    8(FP),R0
        ADDD    R0,R5           ; ADDD 8(FP),R5
        MOVD    8(FP),R0
        NEGD    R0,R2           ; NEGD 8(FP),R2: one byte longer
        MOVD    DW1,R0
        NEGD    R0,R3           ; a label field moved by one byte
        MOVD    16,R0
        MULD    R0,R1           ; LSHD 4,R1
        .OPT_OFF
        EXPECT  R5,X'16
        EXPECT  R2,-X'11
        EXPECT  R3,-X'12345678
        EXPECT  R1,160
        EXPECT  R0,100
        MOVD    -7,R6
        MOVD    12,R1
        .OPT_ON
        MOVQD   4,R0
        DIVD    R0,R6           ; ASHD -2,R6
        MOVD    12,R0
        MULD    R0,R1           ; MULD 12,R1
        MOVD    DTAB+8,R0
        CMPD    R0,R1           ; CMPD DTAB+8,R1
        .OPT_OFF
        ADDQD   1,@CHECKNO
        BNE     1F
        BSR     FAILED          ; X'33333333 is not 144
1:      EXPECT  R6,-2
        EXPECT  R1,144
        EXPECT  R0,100
        MOVD    12,8(FP)
        MOVQD   0,R3
        .OPT_ON
        MOVD    8(FP),R3
        CHECKD  R4,BOUNDS,R3    ; CHECKD R4,BOUNDS,8(FP)
        .OPT_OFF
        EXPECT  R4,7
        EXPECT  R3,0
        .OPT_ON
        MOVD    8(FP),R0
NOMERGE: ADDD   R0,R5           ; a label between: no merge
        .OPT_OFF
        EXPECT  R0,12
        EXPECT  R5,X'16+12
        MOVD    5,R1
        MOVD    99,R0
        ADDQD   1,@CHECKNO
        .OPT_ON
        MOVQD   5,R0
        CMPD    R0,R1           ; CMPQD 5,R1
        .OPT_OFF
        BEQ     1F
        BSR     FAILED
1:      MOVD    X'0FF0,@SCRATCH+X'E0
        MOVD    X'3C3C,R1
        MOVD    X'10000,R2
        .OPT_ON
        MOVD    @SCRATCH+X'E0,R0
        ANDD    R0,R1           ; ANDD @SCRATCH+X'E0,R1
        MOVD    @SCRATCH+X'E0,R0
        SUBD    R0,R2           ; SUBD @SCRATCH+X'E0,R2
        .OPT_OFF
        EXPECT  R1,X'0C30
        EXPECT  R2,X'F010
        EXPECT  R0,99

; ------------------------------------------------------ floating point
        MOVF    1.5,F0
        MOVF    F0,@SCRATCH+X'C0
        EXPECT  @SCRATCH+X'C0,X'3FC00000
        ADDF    2.25,F0
        MOVF    F0,@SCRATCH+X'C0
        EXPECT  @SCRATCH+X'C0,X'40700000        ; 3.75
        MULF    F0,F0
        MOVF    F0,@SCRATCH+X'C0
        EXPECT  @SCRATCH+X'C0,X'41610000        ; 14.0625
        SUBF    0.0625,F0
        DIVF    4.0,F0
        MOVF    F0,@SCRATCH+X'C0
        EXPECT  @SCRATCH+X'C0,X'40600000        ; 3.5
        NEGF    F0,F1
        MOVF    F1,@SCRATCH+X'C0
        EXPECT  @SCRATCH+X'C0,X'C0600000        ; -3.5
        ABSF    F1,F2
        ADDQD   1,@CHECKNO
        CMPF    F0,F2
        BEQ     1F
        BSR     FAILED
1:      ADDQD   1,@CHECKNO
        CMPF    F0,F1
        BGT     1F
        BSR     FAILED
1:      ADDQD   1,@CHECKNO
        CMPF    F1,-3.5         ; an immediate second operand
        BEQ     1F
        BSR     FAILED
1:      TRUNCFD F0,R0
        EXPECT  R0,3
        ROUNDFD F0,R0           ; to even
        EXPECT  R0,4
        FLOORFD F1,R0
        EXPECT  R0,-4
        TRUNCFD F1,R0
        EXPECT  R0,-3
        MOVD    -7,R0
        MOVDF   R0,F3
        MOVF    F3,@SCRATCH+X'C0
        EXPECT  @SCRATCH+X'C0,X'C0E00000        ; -7.0
        MOVF    1.25E2,F3
        MOVF    F3,@SCRATCH+X'C0
        EXPECT  @SCRATCH+X'C0,X'42FA0000        ; 125.0
        MOVF    X'40490FDB,F3
        MOVF    F3,@SCRATCH+X'C0
        EXPECT  @SCRATCH+X'C0,X'40490FDB
        MOVF    FL1,F3          ; .FLOAT data
        ADDQD   1,@CHECKNO
        CMPF    F3,-0.375
        BEQ     1F
        BSR     FAILED
1:      EXPECT  FL1,X'BEC00000
        ; long
        MOVL    1.5,F4
        ADDL    0.25,F4
        MOVL    F4,@SCRATCH+X'C8
        EXPECT  @SCRATCH+X'C8,0
        EXPECT  @SCRATCH+X'CC,X'3FFC0000        ; 1.75
        MULL    F4,F4
        MOVL    F4,@SCRATCH+X'C8
        EXPECT  @SCRATCH+X'CC,X'40088000        ; 3.0625
        MOVFL   F0,F6
        MOVL    F6,@SCRATCH+X'C8
        EXPECT  @SCRATCH+X'C8,0
        EXPECT  @SCRATCH+X'CC,X'400C0000        ; 3.5
        MOVLF   F4,F1
        MOVF    F1,@SCRATCH+X'C0
        EXPECT  @SCRATCH+X'C0,X'40440000        ; 3.0625
        MOVL    X'400921FB54442D18,F6
        MOVL    F6,@SCRATCH+X'C8
        EXPECT  @SCRATCH+X'C8,X'54442D18
        EXPECT  @SCRATCH+X'CC,X'400921FB
        MOVL    LO1,F6          ; .LONG data
        SUBL    -1.0E-1,F6
        MOVL    F6,@SCRATCH+X'C8
        EXPECT  @SCRATCH+X'C8,X'9999999A        ; 0.2
        EXPECT  @SCRATCH+X'CC,X'3FC99999
        EXPECT  LO1,X'9999999A                  ; 0.1
        EXPECT  LO1+4,X'3FB99999
        MOVD    1000,R0
        MOVDL   R0,F6
        DIVL    8.0,F6
        ROUNDLD F6,R1           ; 125
        EXPECT  R1,125
        MOVL    F6,@SBVAL+16
        ADDL    16(SB),F6       ; 250
        TRUNCLD F6,R1
        EXPECT  R1,250
        ; merged floating forms
        MOVF    2.0,F2
        MOVF    0.5,@SCRATCH+X'D0
        .OPT_ON
        MOVF    @SCRATCH+X'D0,F0
        ADDF    F0,F2           ; ADDF @SCRATCH+X'D0,F2
        MOVL    LO2,F4
        ADDL    F4,F6           ; ADDL LO2,F6: 250 + 0.5
        .OPT_OFF
        MOVF    F2,@SCRATCH+X'C0
        EXPECT  @SCRATCH+X'C0,X'40200000        ; 2.5
        MOVF    F0,@SCRATCH+X'C0
        EXPECT  @SCRATCH+X'C0,X'40600000        ; F0 keeps 3.5
        MOVL    F6,@SCRATCH+X'C8
        EXPECT  @SCRATCH+X'CC,X'406F5000        ; 250.5
        EXPECT  @SCRATCH+X'C8,0
        MOVD    -6,@SCRATCH+X'E4
        MOVF    2.75,@SCRATCH+X'E8
        MOVQD   0,R1
        MOVD    99,R0
        .OPT_ON
        MOVD    @SCRATCH+X'E4,R0
        MOVDF   R0,F3           ; MOVDF @SCRATCH+X'E4,F3
        MOVF    @SCRATCH+X'E8,F2
        TRUNCFD F2,R1           ; TRUNCFD @SCRATCH+X'E8,R1
        .OPT_OFF
        MOVF    F3,@SCRATCH+X'C0
        EXPECT  @SCRATCH+X'C0,X'C0C00000        ; -6.0
        EXPECT  R1,2
        EXPECT  R0,99
        MOVF    F2,@SCRATCH+X'C0
        EXPECT  @SCRATCH+X'C0,X'40200000        ; F2 keeps 2.5
        ; byte and word integers
        MOVBF   -3,F1
        MOVF    F1,@SCRATCH+X'C0
        EXPECT  @SCRATCH+X'C0,X'C0400000        ; -3.0
        MOVWL   1000,F4
        MOVL    F4,@SCRATCH+X'C8
        EXPECT  @SCRATCH+X'CC,X'408F4000        ; 1000.0
        MOVD    -1,R2
        TRUNCFB F0,R2
        EXPECT  R2,X'FFFFFF03                   ; 3, the upper bytes kept
        ROUNDLW F4,R2
        EXPECT  R2,X'FFFF0000+1000

; -------------------------------------------- data and alignment fill
        MOVZBD  BY2,R0
        EXPECT  R0,1
        MOVZBD  BY2+1,R0
        EXPECT  R0,X'FE                         ; -2
        MOVZBD  BY2+2,R0
        EXPECT  R0,'a'                          ; a string keeps its case
        MOVZBD  BY2+3,R0
        EXPECT  R0,'B'
        CHK     W,WD2,-2
        CHK     W,WD2+2,X'1234
        EXPECT  QD1,0                           ; 1<<40
        EXPECT  QD1+4,X'100
        EXPECT  QD2,-1
        EXPECT  QD2+4,-1
        CHK     W,WLEN,(ASCEND-ASC1)/2          ; a computed .WORD
        EXPECT  ASC1,X'44434241
        MOVZBD  ASC1+7,R0
        EXPECT  R0,10                           ; \n
        MOVZBD  ASC1+8,R0
        EXPECT  R0,13                           ; \13
        EXPECT  SPC1,X'5A5A5A5A                 ; .SPACE with a fill
        EXPECT  SPC1+4,0                        ; .BLKD
        ADDR    ALN1,R0
        ANDD    7,R0
        EXPECT  R0,0
        ADDR    ALN3,R0
        MOVD    R0,R1
        MODD    3,R1
        EXPECT  R1,0                            ; .ALIGN 3
        MOVZBD  ALN1-1,R0
        EXPECT  R0,X'FF                         ; gap of the binary image
        MOVZBD  ALN3-1,R0
        EXPECT  R0,X'77                         ; gap with its own fill
        MOVQD   0,R0
        BR      RUN4
        .ALIGN  2
RUN4:   ADDQD   1,R0            ; the gap before runs as NOPs
        .ALIGN  4,X'A2
        ADDQD   1,R0
        .ALIGN  16,X'A2
        ADDQD   1,R0
        EXPECT  R0,3

; ----------------------------------------------------------------- end
        MOVD    @CHECKNO,R5
        ADDR    CHECKSTXT,R1
        BSR     PUTS
        MOVD    R5,R0
        BSR     PUTDEC
        MOVD    @FAILS,R5
        CMPQD   0,R5
        BNE     1F
        ADDR    PASSTXT,R1
        BSR     PUTS
        BR      HALT
1:      ADDR    FAILEDTXT,R1
        BSR     PUTS
        MOVD    R5,R0
        BSR     PUTDEC
        ADDR    CRLF,R1
        BSR     PUTS
HALT:   BR      HALT

; --------------------------------------------------------- subroutines
; A failed check: "FAIL n".
FAILED: SAVE    [R0,R1]
        ADDQD   1,@FAILS
        ADDR    FAILTXT,R1
        BSR     PUTS
        MOVD    @CHECKNO,R0
        BSR     PUTDEC
        ADDR    CRLF,R1
        BSR     PUTS
        RESTORE [R0,R1]
        RET     0

; A trap: "TRAP v AT n", then stop.
TRAPPED: ADDR   TRAPTXT,R1
        BSR     PUTS
        MOVD    R4,R0
        BSR     PUTDEC
        ADDR    ATTXT,R1
        BSR     PUTS
        MOVD    @CHECKNO,R0
        BSR     PUTDEC
        ADDR    CRLF,R1
        BSR     PUTS
        BR      HALT

; The character in R0 to the UART.
PUTC:   TBITB   0,@USTAT
        BFC     PUTC
        MOVB    R0,@UDATA
        RET     0

; The string at R1, ended by a zero.
PUTS:   SAVE    [R0,R1]
1:      MOVZBD  0(R1),R0
        CMPQD   0,R0
        BEQ     2F
        BSR     PUTC
        ADDQD   1,R1
        BR      1B
2:      RESTORE [R0,R1]
        RET     0

; R0 in decimal.
PUTDEC: SAVE    [R0,R1,R2]
        MOVQD   0,R2
1:      MOVD    R0,R1
        REMD    10,R1
        ADDD    '0',R1
        MOVD    R1,TOS
        ADDQD   1,R2
        QUOD    10,R0
        CMPQD   0,R0
        BNE     1B
2:      MOVD    TOS,R0
        BSR     PUTC
        ACBD    -1,R2,2B
        RESTORE [R0,R1,R2]
        RET     0

INC5:   ADDQD   5,R0
        RET     0

; Two arguments on the stack: returns the first pushed minus the second.
SUBARGS: MOVD   8(SP),R0
        SUBD    4(SP),R0
        RET     8

; A frame with two saved registers and a local double word.
FRAMED: ENTER   [R3,R4],4
        MOVD    1000,R3
        MOVD    234,R4
        MOVD    R3,-4(FP)
        ADDD    R4,-4(FP)
        MOVD    -4(FP),R0
        EXIT    [R3,R4]
        RET     0

; The supervisor call: counts in R0 and returns behind the SVC (the NOP
; after it makes the return address either way right).
SVCH:   ADDQD   1,R0
        ADDQD   1,0(SP)
        RETT    0

; Reached by CXP through the link table.
XR:     MOVD    77,R0
        RXP     0

        TRAPSTUB 0
        TRAPSTUB 1
        TRAPSTUB 2
        TRAPSTUB 3
        TRAPSTUB 4
        TRAPSTUB 5
        TRAPSTUB 6
        TRAPSTUB 7
        TRAPSTUB 8
        TRAPSTUB 9
        TRAPSTUB 10
        TRAPSTUB 11
        TRAPSTUB 12
        TRAPSTUB 13
        TRAPSTUB 14
        TRAPSTUB 15

; ---------------------------------------------------------------- data
BANNER: .ASCII  "VELMOT SELFTEST\r\n\0"
CHECKSTXT: .ASCII "CHECKS \0"
PASSTXT: .ASCII " PASS\r\n\0"
FAILEDTXT: .ASCII " FAILED \0"
FAILTXT: .ASCII "FAIL \0"
TRAPTXT: .ASCII "TRAP \0"
ATTXT:  .ASCII  " AT \0"
CRLF:   .BYTE   13,10,0
DW1:    .DOUBLE X'12345678
WD1:    .WORD   X'BEEF
BY1:    .BYTE   X'C3
MINUS8: .DOUBLE -8
SEVEN:  .DOUBLE 7
EIGHT:  .DOUBLE 8
SIZE:   .DOUBLE END-START
        .ALIGN  4
DTAB:   .DOUBLE X'11111111,X'22222222,X'33333333,X'44444444,X'55555555
BTAB:   .BYTE   X'B0,X'B1,X'B2,X'B3
WTAB:   .WORD   X'D0C0,X'D1C1,X'D2C2,X'D3C3
QTAB:   .QUAD   1,2,3,4
QTAB24: .DOUBLE QTAB+24
BOUNDS: .DOUBLE 20,5            ; upper bound, then lower bound
FAR1A:  .DOUBLE FAR1
FAR2A:  .DOUBLE FAR2
FARFA:  .DOUBLE FARF
MID1A:  .DOUBLE MID1
MIDFA:  .DOUBLE MIDF
SHBA:   .DOUBLE SHB
SHSKIPA: .DOUBLE SHSKIP
SHDONEA: .DOUBLE SHDONE
FL1:    .FLOAT  -0.375
LO1:    .LONG   0.1
LO2:    .LONG   0.5
BY2:    .BYTE   1,-2,'aB'
WD2:    .WORD   -2,X'1234
QD1:    .QUAD   1<<40
QD2:    .QUAD   -1
WLEN:   .WORD   (ASCEND-ASC1)/2
ASC1:   .ASCII  "ABCDEFG\n\13"
ASCEND: .BYTE   0
SPC1:   .SPACE  4,X'5A
        .BLKD   1
        .ALIGN  8
        .BYTE   X'EE
        .ALIGN  8
ALN1:   .BYTE   1
        .ALIGN  3
        .BYTE   X'EE
        .ALIGN  3,X'77
ALN3:   .BYTE   3
END:
