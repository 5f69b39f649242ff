; A PIC18F4550 program without configuration bytes: the check warns that the defaults of
; DEVICES.INI will be programmed.
; Assemble with: gpasm -p 18f4550 pic18f4550_noconfig.asm
        list    p=18f4550
        #include <p18f4550.inc>

        org     0x0000
loop:
        bra     loop

        end
