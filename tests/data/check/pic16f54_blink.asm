; A small PIC16F54 program (baseline, 512 words) with its configuration word at 0xFFF.
; Assemble with: gpasm -p 16f54 pic16f54_blink.asm
        list    p=16f54
        #include <p16f54.inc>

        __config _CP_OFF & _WDT_OFF & _XT_OSC

        org     0x0000
start:
        movlw   0x00
        tris    PORTB
loop:
        goto    loop

        end
