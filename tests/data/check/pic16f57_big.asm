; A PIC16F57 program (baseline, 2K words) with code at 0x300 and its ID locations at 0x800:
; given to the PIC16F54 (512 words) the code lies beyond program memory.
; Assemble with: gpasm -p 16f57 pic16f57_big.asm
        list    p=16f57
        #include <p16f57.inc>

        __config _CP_OFF & _WDT_OFF & _XT_OSC
        __idlocs 0x1657

        org     0x0000
        goto    0x1FF
        org     0x01FF
        goto    far
        org     0x0300
far:
        goto    far

        end
