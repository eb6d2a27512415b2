; .FLOAT and .LONG: four- and eight-byte floating-point items.
one:    .FLOAT  1.5, -2.5, 1E3, X'3F800000
        .LONG   1.5, .5, 5., 1.5E-2, X'3FF0000000000000
        MOVF    1.0,F0
        ADDL    2.5,F2
        MOVLF   F2,F4
        CMPF    one,F0
