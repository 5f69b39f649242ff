; A PIC16F690 file that holds a word at 0x2008, where each chip keeps its factory calibration
; word (read-only): the slot leaves it out.
; Assemble with: gpasm -p 16f690 pic16f690_calibration.asm
        list    p=16f690
        #include <p16f690.inc>
        errorlevel -220

        CONFIG  FOSC = INTRCIO, WDTE = OFF, PWRTE = ON, MCLRE = ON, CP = OFF, CPD = OFF
        CONFIG  BOREN = ON, IESO = OFF, FCMEN = OFF

        org     0x2008
        dw      0x2A5C

        org     0x0000
loop:
        goto    loop

        end
