; Immediates in the source, and in the destination of a compare.
        MOVD    5,R0
        MOVB    -1,R1
        MOVW    X'1234,R2
        ADDD    100000,R3
        MOVD    'AB',R4
        MOVD    B'101,R5
        CMPD    R0,7
        CMPB    X'7F,-128
        MOVD    X'FFFFFFFF,R6
        MOVL    X'4000000000000000,F0
