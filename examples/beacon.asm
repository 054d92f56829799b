; beacon.asm - an MSK144 beacon for the PIC16F628A, internal 4 MHz oscillator.
;
; Sends the 144 channel symbols of MSK144SYMBS.INC (written by sympacker) on
; RB0, frame after frame without a gap, at 2000 symbols a second: 500
; instruction cycles a symbol. Symbol n is bit 7 - (n mod 8) of data EEPROM
; byte n / 8, so each byte goes out from bit 7 down to bit 0. RB1 keys the
; transmitter: low while the chip starts, high from the first symbol on.
;
; Timer2 paces the symbols, so that nothing drifts whatever the code between
; them does: it counts every instruction cycle, a period is 250 counts
; (PR2 = 249) and the postscaler sets TMR2IF every second period, every 500
; cycles. The loop that waits for the flag turns in 3 cycles and so sees the
; flag 0 to 2 cycles late; TMR2, read at once, says how late, and the code
; skips that many of the padding nops before it writes PORTB. Every symbol
; thus starts on the same cycle of its 500.
;
; Build: put MSK144SYMBS.INC beside this file, then  gpasm beacon.asm
; Pin, clock and part: see README.md beside this file. The lines between the
; README markers are the firmware layout that the project's README and its
; manual page show: the build cuts it from here, the tests keep the README's
; copy the same.

; README >>>
        list    p=16f628a, r=dec    ; plain numbers are decimal
        #include <p16f628a.inc>
        errorlevel -302         ; bank 1 registers are reached with RP0 set

        ; internal oscillator, RA6 and RA7 free; no watchdog; RA5 an input,
        ; not MCLR (no pull-up needed); RB4 an I/O pin, not for low-voltage
        ; programming
        __config _INTOSC_OSC_NOCLKOUT & _WDT_OFF & _PWRTE_ON & _MCLRE_OFF & _BOREN_ON & _LVP_OFF & _CPD_OFF & _CP_OFF
; <<< README

; Settings
CLOCK_HZ        equ     4000000         ; oscillator frequency
SYMBOL_RATE     equ     2000            ; MSK144: 2000 symbols a second
POSTSCALE       equ     2               ; Timer2 periods a symbol, 1 to 16
SYMBOL_PIN      equ     0               ; RB0 carries the symbols
KEY_PIN         equ     1               ; RB1 keys the transmitter
SYMBOL_BYTES    equ     18              ; 144 symbols, 8 to a byte

SYMBOL_CYCLES   equ     CLOCK_HZ / 4 / SYMBOL_RATE
PERIOD          equ     SYMBOL_CYCLES / POSTSCALE     ; Timer2 counts a period

        if SYMBOL_CYCLES * 4 * SYMBOL_RATE != CLOCK_HZ
          error "the clock is not a whole number of instruction cycles a symbol"
        endif
        if PERIOD * POSTSCALE != SYMBOL_CYCLES
          error "POSTSCALE does not divide the cycles of a symbol"
        endif
        if (PERIOD > 256) || (PERIOD < 16) || (POSTSCALE > 16)
          error "Timer2 cannot count this period: choose another POSTSCALE"
        endif

; Variables, in the RAM that all banks share
        cblock  0x70
          symbols               ; the byte being sent, its next symbol in bit 7
          symbols_left          ; symbols of that byte still to send
          byte_index            ; its EEPROM address
          next_portb            ; PORTB as the next symbol starts
        endc

; README >>>
        org     0x0000          ; program memory: the code comes first
start:
        movlw   0x07            ; comparators off: RA0-RA3 digital
        movwf   CMCON
; <<< README
        clrf    PORTB           ; symbol pin low, transmitter off, before
        bsf     STATUS, RP0     ; the pins drive
        clrf    TRISB           ; all of PORTB outputs, unused pins low; RB0
                                ; is the INT pin too, but INTE stays off
        movlw   PERIOD - 1
        movwf   PR2
        bcf     STATUS, RP0
        clrf    TMR2
        bcf     PIR1, TMR2IF
        movlw   ((POSTSCALE - 1) << TOUTPS0) | (1 << TMR2ON)    ; prescaler 1:1
        movwf   T2CON

frame:
        clrf    byte_index
next_byte:
        movf    byte_index, w   ; read the byte from the data EEPROM
        bsf     STATUS, RP0
        movwf   EEADR
        bsf     EECON1, RD
        movf    EEDATA, w
        bcf     STATUS, RP0
        movwf   symbols
        movlw   8
        movwf   symbols_left
next_symbol:
        movlw   1 << KEY_PIN    ; transmitter on, symbol pin from bit 7
        btfsc   symbols, 7
        iorlw   1 << SYMBOL_PIN
        movwf   next_portb
        rlf     symbols, f      ; bit 6 up to bit 7 for the symbol after

wait:   btfss   PIR1, TMR2IF    ; the end of the current symbol's 500 cycles
        goto    wait
        movf    TMR2, w         ; counts since the flag: the loop's lateness
        andlw   0x07            ;   plus a constant
        addwf   PCL, f          ; skip one nop for each count
pad:    nop
        nop
        nop
        nop
        nop
        nop
        nop
        nop
        movf    next_portb, w
        movwf   PORTB           ; the symbol starts, on the same cycle each time
        bcf     PIR1, TMR2IF

        decfsz  symbols_left, f
        goto    next_symbol
        incf    byte_index, f
        movlw   SYMBOL_BYTES
        xorwf   byte_index, w
        btfss   STATUS, Z
        goto    next_byte
        goto    frame           ; the next frame follows at once

        if high(pad) != high($)
          error "the padding nops must not cross a 256-word page"
        endif

; README >>>
        org     0x2100          ; data EEPROM, after all of the code
        #include "MSK144SYMBS.INC"  ; 18 bytes: symbols 0..143, MSB first

        end
; <<< README
