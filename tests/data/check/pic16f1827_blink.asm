; A small PIC16F1827 program (enhanced mid-range) with both configuration words, ID locations
; and data EEPROM, for the checks of a HEX file against a device.
; Assemble with: gpasm -p 16f1827 pic16f1827_blink.asm
        list    p=16f1827
        #include <p16f1827.inc>
        errorlevel -302

        __config _CONFIG1, _FOSC_INTOSC & _WDTE_OFF & _PWRTE_ON & _MCLRE_ON & _CP_OFF & _CPD_OFF & _BOREN_ON & _CLKOUTEN_OFF & _IESO_OFF & _FCMEN_OFF
        __config _CONFIG2, _WRT_OFF & _PLLEN_OFF & _STVREN_ON & _BORV_LO & _LVP_OFF
        __idlocs 0x1827

        org     0xF000
        de      0x18, 0x27

        org     0x0000
start:
        banksel TRISB
        clrf    TRISB
        banksel LATB
loop:
        movlw   0x55
        movwf   LATB
        goto    loop

        end
