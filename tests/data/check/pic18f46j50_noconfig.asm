; A PIC18F46J50 program without configuration bytes: the check warns that erased ones will be
; programmed.
; Assemble with: gpasm -p 18f46j50 pic18f46j50_noconfig.asm
        list    p=18f46j50
        #include <p18f46j50.inc>

        org     0x0000
loop:
        bra     loop

        end
