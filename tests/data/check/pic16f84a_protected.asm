; A small PIC16F84A program, code protected: every copy of the CP bit (13-4) clear.
; Assemble with: gpasm -p 16f84a pic16f84a_protected.asm
        list    p=16f84a
        #include <p16f84a.inc>
        errorlevel -302

        __CONFIG _CP_ON & _PWRTE_ON & _WDT_OFF & _XT_OSC

        org     0x0000
start:
        bsf     STATUS, RP0
        clrf    TRISB
        bcf     STATUS, RP0
loop:
        movlw   0x01
        xorwf   PORTB, F
        goto    loop

        end
