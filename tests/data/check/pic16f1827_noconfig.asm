; A PIC16F1827 program without configuration words: the check warns that erased ones will be
; programmed.
; Assemble with: gpasm -p 16f1827 pic16f1827_noconfig.asm
        list    p=16f1827
        #include <p16f1827.inc>

        org     0x0000
loop:
        goto    loop

        end
