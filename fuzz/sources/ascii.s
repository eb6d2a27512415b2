; .ASCII: the bytes between double quotes; a backslash starts a decimal escape.
hello:  .ASCII  "Hello, World\13\10"
        .ASCII  "a;b 'q' [x]"
        .ASCII  "X\13 \10 Y"
        .ASCII  "X\13\10Y"
        .ASCII  ""
        .ASCII  "TEXT\"
        ADDR    hello,R0
