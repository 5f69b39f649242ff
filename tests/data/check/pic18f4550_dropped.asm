; A PIC18F4550 file with a byte at 0x30000E, past the fourteen configuration bytes a slot
; carries, and one at 0x200010, past the ID locations.
; Assemble with: gpasm -p 18f4550 pic18f4550_dropped.asm
        list    p=18f4550
        #include <p18f4550.inc>
        errorlevel -220, -1302

        CONFIG  FOSC = HS, WDT = OFF, LVP = OFF, XINST = OFF, DEBUG = OFF

        org     0x200010
        db      0x5A
        org     0x30000E
        db      0x5A

        org     0x0000
loop:
        bra     loop

        end
