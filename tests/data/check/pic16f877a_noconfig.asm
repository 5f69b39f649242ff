; A PIC16F877A program without a configuration word: the check warns that the erased one will
; be programmed.
; Assemble with: gpasm -p 16f877a pic16f877a_noconfig.asm
        list    p=16f877a
        #include <p16f877a.inc>

        org     0x0000
loop:
        goto    loop

        end
