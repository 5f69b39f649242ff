; A small PIC12F629 program written with CONFIG directives, which start the configuration word
; from the device's default 0x31FF: the band gap bits 13-12 set, the unimplemented bits 11-9
; clear. It calls the factory calibration word at 0x3FF but does not write it.
; Assemble with: gpasm -p 12f629 pic12f629_blink.asm
        list    p=12f629
        #include <p12f629.inc>
        errorlevel -302

        CONFIG  FOSC = INTRCIO, WDTE = OFF, PWRTE = ON, MCLRE = OFF, BOREN = ON, CP = OFF, CPD = OFF
        __idlocs 0x0629

        org     0x2100
        de      0x06, 0x29

        org     0x0000
start:
        call    0x3FF
        bsf     STATUS, RP0
        movwf   OSCCAL
        clrf    TRISIO
        bcf     STATUS, RP0
loop:
        movlw   0x01
        xorwf   GPIO, F
        goto    loop

        end
