; Register lists: SAVE, RESTORE, ENTER, EXIT.
        SAVE    [R0,R1,R7]
        RESTORE [R0,R1,R7]
        ENTER   [R2,R3],16
        EXIT    [R2,R3]
        ENTER   [],0
        EXIT    []
