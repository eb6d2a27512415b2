; .ALIGN with a fill byte, .SPACE, .BLKB, .BLKW, .BLKD: reserved space.
PAD     .EQU    X'A2
        NOP
        .ALIGN  4,X'A2
buf:    .SPACE  5,X'FF
        .ALIGN  8,PAD
        .SPACE  3
        .ALIGN  2,-1
        .BLKB   3
        .ALIGN  4,0
words:  .BLKW   2
        .BLKD   1
        .SPACE  0
        .ALIGN  16
        .DOUBLE words-buf
        BR      buf
