; Dedicated and memory-management registers.
        LPRD    SP,R0
        SPRW    UPSR,R1
        LPRB    UPSR,5
        SPRD    INTBASE,TOS
        LMR     PTB0,R0
        SMR     MSR,4(SB)
        SFSR    R2
        LFSR    R3
