; A small PIC16F690 program: its configuration word has bits 11-9 (FCMEN, IESO, BOREN) that a
; PIC12F629 does not implement, set in a mix no PIC12F629 tool writes.
; Assemble with: gpasm -p 16f690 pic16f690_blink.asm
        list    p=16f690
        #include <p16f690.inc>

        CONFIG  FOSC = INTRCIO, WDTE = OFF, PWRTE = ON, MCLRE = ON, CP = OFF, CPD = OFF
        CONFIG  BOREN = OFF, IESO = ON, FCMEN = OFF

        org     0x0000
loop:
        goto    loop

        end
