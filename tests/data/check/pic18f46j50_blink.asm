; A small PIC18F46J50 program: the PIC18 J family keeps its configuration bytes in the last
; eight bytes of program memory (0xFFF8-0xFFFF), where the CONFIG directives put them.
; Assemble with: gpasm -p 18f46j50 pic18f46j50_blink.asm
        list    p=18f46j50
        #include <p18f46j50.inc>
        errorlevel -302

        CONFIG  WDTEN = OFF, PLLDIV = 1, STVREN = ON, XINST = OFF, CPUDIV = OSC1, CP0 = OFF
        CONFIG  OSC = INTOSC, T1DIG = ON, LPT1OSC = OFF, FCMEN = OFF, IESO = OFF
        CONFIG  WDTPS = 32768, DSWDTOSC = INTOSCREF, RTCOSC = INTOSCREF, DSBOREN = OFF
        CONFIG  DSWDTEN = OFF, DSWDTPS = 8192, IOL1WAY = OFF, MSSP7B_EN = MSK7
        CONFIG  WPFP = PAGE_63, WPEND = PAGE_WPFP, WPCFG = OFF, WPDIS = OFF

        org     0x0000
start:
        clrf    TRISB, ACCESS
loop:
        btg     LATB, 0, ACCESS
        bra     loop

        end
