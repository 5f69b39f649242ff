; A PIC16F54 program with ID locations, which the PIC16F54 keeps right after its program memory
; (0x200-0x203) while a baseline slot takes them from 0x800-0x803: they are not programmed.
; Assemble with: gpasm -p 16f54 pic16f54_idlocs.asm
        list    p=16f54
        #include <p16f54.inc>

        __config _CP_OFF & _WDT_OFF & _XT_OSC
        __idlocs 0x0054

        org     0x0000
loop:
        goto    loop

        end
