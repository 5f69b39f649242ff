; A small PIC18F4550 program with configuration, user ID and data EEPROM, for the slot
; building tests. Assemble with: gpasm -p 18f4550 pic18f4550_blink.asm
        list    p=18f4550
        #include <p18f4550.inc>
        errorlevel -220, -302

        CONFIG  PLLDIV = 5, CPUDIV = OSC1_PLL2, USBDIV = 2
        CONFIG  FOSC = HSPLL_HS, FCMEN = OFF, IESO = OFF
        CONFIG  PWRT = ON, BOR = ON, BORV = 3, VREGEN = ON
        CONFIG  WDT = OFF, WDTPS = 32768
        CONFIG  CCP2MX = ON, PBADEN = OFF, LPT1OSC = OFF, MCLRE = ON
        CONFIG  STVREN = ON, LVP = OFF, ICPRT = OFF, XINST = OFF, DEBUG = OFF
        CONFIG  CP0 = OFF, CP1 = OFF, CP2 = OFF, CP3 = OFF, CPB = OFF, CPD = OFF
        CONFIG  WRT0 = OFF, WRT1 = OFF, WRT2 = OFF, WRT3 = OFF, WRTC = OFF, WRTB = OFF, WRTD = OFF
        CONFIG  EBTR0 = OFF, EBTR1 = OFF, EBTR2 = OFF, EBTR3 = OFF, EBTRB = OFF

        org     0x200000
        db      0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88

        org     0xF00000
        de      0x5A, 0xA5, 0x01, 0x02

        org     0x0000
start:
        clrf    TRISB, ACCESS
loop:
        btg     LATB, 0, ACCESS
        bra     loop

        org     0x0100
        db      0xDE, 0xAD, 0xBE, 0xEF

        end
