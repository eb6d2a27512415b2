; .INCLUDE: the statements of inc.s stand where the directive is.
        MOVD    R0,R1
        .INCLUDE 'inc.s'
        BSR     sub
        RET     0
