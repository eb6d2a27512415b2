; Label displacements of one, two and four bytes (:D), and alignments that
; make a shrunk displacement grow again; the image fits in one kbyte.
start:  BR      far
        BSR     mid
        MOVD    far,R0
        ADDR    mid:D,R1
        .ALIGN  64
mid:    BEQ     start
        .ASCII  "a string of some length between the labels ....................."
        .ALIGN  128
        BNE     start
        .ALIGN  512
far:    BR      start
        ACBB    -1,R2,mid
        CASEB   start[R0:B]
        .ALIGN  2
        .DOUBLE far-start, mid-far
