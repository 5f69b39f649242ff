; A PIC16F877A file as a read-back of a chip may give it, with the device ID at 0x2006: it is
; read-only on the chip, and the slot leaves it out.
; Assemble with: gpasm -p 16f877a pic16f877a_readback.asm
        list    p=16f877a
        #include <p16f877a.inc>
        errorlevel -220

        __config _CP_OFF & _DEBUG_OFF & _WRT_OFF & _CPD_OFF & _LVP_OFF & _BOREN_ON & _PWRTE_ON & _WDT_OFF & _XT_OSC

        org     0x2006
        dw      0x0E20

        org     0x0000
loop:
        goto    loop

        end
