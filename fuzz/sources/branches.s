; Branches, subroutine calls, returns.
loop:   BEQ     loop
        BNE     next
        BCS     loop
        BHI     far
        BLT     next
next:   BSR     sub
        BR      next
        JUMP    0(R0)
        JSR     @X'200
sub:    RET     4
        RXP     0
        RETT    8
        RETI
far:    BPT
        SVC
        FLAG
        WAIT
        DIA
        NOP
