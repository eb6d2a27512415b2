; Conditional assembly, nested, with the comparisons and the logic of C.
DEBUG           .EQU    0
LEVEL           .EQU    3
                .IF     DEBUG
                BPT
                .ELSE
                NOP
                .ENDIF
                .IF     LEVEL >= 2 && !DEBUG
                  .IFDEF  START
                  MOVQD   1,R0
                  .ELSE
                  MOVQD   2,R0
                  .ENDIF
                .ENDIF
START:          .IFNDEF UNDEFINED
                RET     0
                .ENDIF
