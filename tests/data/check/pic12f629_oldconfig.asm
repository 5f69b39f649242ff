; The same PIC12F629 program written with __config and the header's constants, which start the
; configuration word from 0x3FFF: the unimplemented bits 11-9 set.
; Assemble with: gpasm -p 12f629 pic12f629_oldconfig.asm
        list    p=12f629
        #include <p12f629.inc>
        errorlevel -302

        __config _INTRC_OSC_NOCLKOUT & _WDT_OFF & _PWRTE_ON & _MCLRE_OFF & _BOREN_ON & _CP_OFF & _CPD_OFF

        org     0x0000
start:
        call    0x3FF
        bsf     STATUS, RP0
        movwf   OSCCAL
        bcf     STATUS, RP0
loop:
        goto    loop

        end
