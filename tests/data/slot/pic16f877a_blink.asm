; A small PIC16F877A program with a configuration word, ID locations and data EEPROM, for
; the slot building tests. Assemble with: gpasm -p 16f877a pic16f877a_blink.asm
        list    p=16f877a
        #include <p16f877a.inc>
        errorlevel -302

        __config _CP_OFF & _DEBUG_OFF & _WRT_OFF & _CPD_OFF & _LVP_OFF & _BOREN_ON & _PWRTE_ON & _WDT_OFF & _HS_OSC
        __idlocs 0x1234

        org     0x2100
        de      0x10, 0x20, 0x30

        org     0x0000
start:
        bsf     STATUS, RP0
        clrf    TRISB
        bcf     STATUS, RP0
loop:
        movlw   0x55
        movwf   PORTB
        goto    loop

        end
