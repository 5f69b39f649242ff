; A PIC18F46K22 program (64 KiB, 1 KiB of data EEPROM) with code at 0x8000 and data EEPROM at
; 0xF00200: given to the PIC18F4550 (32 KiB, 256 bytes) both lie beyond the device.
; Assemble with: gpasm -p 18f46k22 pic18f46k22_big.asm
        list    p=18f46k22
        #include <p18f46k22.inc>

        CONFIG  FOSC = HSHP, PLLCFG = OFF, PRICLKEN = ON, FCMEN = OFF, IESO = OFF
        CONFIG  WDTEN = OFF, LVP = OFF, XINST = OFF, DEBUG = OFF, MCLRE = EXTMCLR

        org     0xF00200
        de      0x01

        org     0x0000
        goto    far

        org     0x8000
far:
        bra     far

        end
