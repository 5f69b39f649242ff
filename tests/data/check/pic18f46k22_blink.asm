; A small PIC18F46K22 program with configuration, user ID and data EEPROM.
; Assemble with: gpasm -p 18f46k22 pic18f46k22_blink.asm
        list    p=18f46k22
        #include <p18f46k22.inc>
        errorlevel -220, -302

        CONFIG  FOSC = INTIO67, PLLCFG = OFF, PRICLKEN = ON, FCMEN = OFF, IESO = OFF
        CONFIG  PWRTEN = ON, BOREN = SBORDIS, BORV = 190, WDTEN = OFF, WDTPS = 32768
        CONFIG  CCP2MX = PORTC1, PBADEN = OFF, CCP3MX = PORTB5, HFOFST = ON, T3CMX = PORTC0
        CONFIG  P2BMX = PORTD2, MCLRE = EXTMCLR, STVREN = ON, LVP = OFF, XINST = OFF, DEBUG = OFF
        CONFIG  CP0 = OFF, CP1 = OFF, CP2 = OFF, CP3 = OFF, CPB = OFF, CPD = OFF
        CONFIG  WRT0 = OFF, WRT1 = OFF, WRT2 = OFF, WRT3 = OFF, WRTC = OFF, WRTB = OFF, WRTD = OFF
        CONFIG  EBTR0 = OFF, EBTR1 = OFF, EBTR2 = OFF, EBTR3 = OFF, EBTRB = OFF

        org     0x200000
        db      0x46, 0x22, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00

        org     0xF00000
        de      0x46, 0x22

        org     0x0000
start:
        clrf    TRISB, ACCESS
loop:
        btg     LATB, 0, ACCESS
        bra     loop

        end
