; Top of stack.
        MOVD    R0,TOS
        MOVD    TOS,R1
        ADDD    TOS,TOS
        MOVQB   3,TOS
