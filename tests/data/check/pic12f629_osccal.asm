; A PIC12F629 program that writes the last program word, where every chip keeps its factory
; oscillator calibration value (a RETLW with the value).
; Assemble with: gpasm -p 12f629 pic12f629_osccal.asm
        list    p=12f629
        #include <p12f629.inc>
        errorlevel -220

        CONFIG  FOSC = INTRCIO, WDTE = OFF, PWRTE = ON, MCLRE = OFF, BOREN = ON, CP = OFF, CPD = OFF

        org     0x03FF
        retlw   0x80

        org     0x0000
loop:
        goto    loop

        end
