; A small PIC16F88 program with its two configuration words (0x2007 and 0x2008): given to a
; device with one configuration word, the second has nowhere to go.
; Assemble with: gpasm -p 16f88 pic16f88_blink.asm
        list    p=16f88
        #include <p16f88.inc>

        __config _CONFIG1, _CP_OFF & _CCP1_RB0 & _DEBUG_OFF & _WRT_PROTECT_OFF & _CPD_OFF & _LVP_OFF & _BODEN_ON & _MCLR_ON & _PWRTE_ON & _WDT_OFF & _HS_OSC
        __config _CONFIG2, _IESO_OFF & _FCMEN_OFF

        org     0x0000
loop:
        goto    loop

        end
