; bootrom.s - a boot ROM for an NS32K board, written with macros,
; conditional assembly, numeric local labels and a fill that runs as code.
;
; Sets the stack, programs the UART's baud divider, prints a message
; character by character and stops. Build it for the board's UART speed:
;   velmot bootrom.s boot.txt                  9600 baud
;   velmot bootrom.s boot.txt -DBAUD=19200     19200 baud
;   velmot bootrom.s boot.txt -DDEBUG          a break point first

UART    .EQU    X'F800          ; data register
USTAT   .EQU    UART+1          ; status: bit 0 = transmitter ready
UDIV    .EQU    UART+2          ; baud divider
STACK   .EQU    X'2000          ; initial stack pointer
        .IFNDEF BAUD
BAUD    .EQU    9600
        .ENDIF

; One character to the UART, once its transmitter is ready.
        .MACRO  PUTC CH
W\@:    TBITB   0,@USTAT
        BFC     W\@
        MOVB    \CH,@UART
        .ENDM

reset:  LPRD    SP,STACK
        .IFDEF  DEBUG
        BPT
        .ENDIF
        .IF     BAUD == 19200
        MOVQB   6,@UDIV
        .ELSE
        MOVB    12,@UDIV
        .ENDIF
        ADDR    message,R1
1:      MOVB    0(R1),R2        ; the next character
        CMPQB   0,R2
        BEQ     2F              ; the terminating zero
        PUTC    R2
        ADDQD   1,R1
        BR      1B
2:      WAIT
        BR      2B
        .ALIGN  4,X'A2          ; NOPs, should execution run on
message: .BYTE  'velmot boot',13,10,0
