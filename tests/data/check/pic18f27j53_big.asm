; A PIC18F27J53 program (128 KiB) with code at 0x10000: given to the PIC18F46J50 (64 KiB) it
; lies beyond program memory, and so do the configuration bytes at 0x1FFF8.
; Assemble with: gpasm -p 18f27j53 pic18f27j53_big.asm
        list    p=18f27j53
        #include <p18f27j53.inc>

        CONFIG  WDTEN = OFF, XINST = OFF, CP0 = OFF, OSC = INTOSC

        org     0x0000
        goto    far

        org     0x10000
far:
        bra     far

        end
