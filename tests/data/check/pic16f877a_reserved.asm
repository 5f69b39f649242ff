; A PIC16F877A file with a word at 0x2004, where the device has nothing (between the ID
; locations and the device ID): the slot would leave it out.
; Assemble with: gpasm -p 16f877a pic16f877a_reserved.asm
        list    p=16f877a
        #include <p16f877a.inc>
        errorlevel -220

        __config _CP_OFF & _DEBUG_OFF & _WRT_OFF & _CPD_OFF & _LVP_OFF & _BOREN_ON & _PWRTE_ON & _WDT_OFF & _XT_OSC

        org     0x2004
        dw      0x1234

        org     0x0000
loop:
        goto    loop

        end
