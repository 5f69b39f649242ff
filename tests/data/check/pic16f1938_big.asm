; A PIC16F1938 program (16K words) with code at 0x1000 and VCAPEN on RA5: given to the
; PIC16F1827 (4K words) its code lies beyond program memory and its second configuration word
; sets bits the PIC16F1827 does not implement.
; Assemble with: gpasm -p 16f1938 pic16f1938_big.asm
        list    p=16f1938
        #include <p16f1938.inc>

        CONFIG  FOSC = INTOSC, WDTE = OFF, PWRTE = ON, MCLRE = ON, CP = OFF, CPD = OFF
        CONFIG  BOREN = ON, CLKOUTEN = OFF, IESO = OFF, FCMEN = OFF
        CONFIG  WRT = OFF, VCAPEN = RA5, PLLEN = OFF, STVREN = ON, BORV = LO, LVP = OFF

        org     0x0000
        pagesel far
        goto    far

        org     0x1000
far:
        goto    far

        end
