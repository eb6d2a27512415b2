; Directives that are read and ignored.
        .TITLE  demo
        .MODULE demo
        .PROGRAM
        .DEBUG
        .GLOBL  main
        .LCOMM  buf,16
#NO_APP
        .TEXT
        .TYPE   main,@function
main:   MOVQD   0,R0
        .SIZE   main,.-main
        RET     0
