; beacon12f508.asm - an MSK144 beacon for the PIC12F508, internal 4 MHz
; oscillator, for a part without data EEPROM.
;
; Sends the 144 channel symbols of MSK144TBL.INC (written by
; sympacker --format retlw) on GP0, frame after frame without a gap, at 2000
; symbols a second: 500 instruction cycles a symbol. Symbol n is bit
; 7 - (n mod 8) of table byte n / 8, so each byte goes out from bit 7 down to
; bit 0. GP1 keys the transmitter: low while the chip starts, high from the
; first symbol on.
;
; The part has no timer that can count 500 cycles, so the code counts them:
; every way from one write of GPIO to the next takes the same number of
; cycles (a new byte's path and a new frame's take as long as the next bit's),
; and a delay loop fills the rest. gpasm works the counts out from the
; settings below and stops with an error when they do not fit.
;
; Build: put MSK144TBL.INC beside this file, then  gpasm beacon12f508.asm

        list    p=12f508, r=dec     ; plain numbers are decimal
        #include <p12f508.inc>

        ; internal oscillator; no watchdog; GP3 an input, not MCLR
        __config _IntRC_OSC & _WDT_OFF & _CP_OFF & _MCLRE_OFF

; Settings
CLOCK_HZ        equ     4000000         ; the internal oscillator
SYMBOL_RATE     equ     2000            ; MSK144: 2000 symbols a second
SYMBOL_PIN      equ     0               ; GP0 carries the symbols
KEY_PIN         equ     1               ; GP1 keys the transmitter
SYMBOL_BYTES    equ     18              ; 144 symbols, 8 to a byte

SYMBOL_CYCLES   equ     CLOCK_HZ / 4 / SYMBOL_RATE
; The cycles of a symbol outside the delay: from the GPIO write that starts
; it, along either way (the next bit's or a new byte's), to the write that
; starts the next. The delay takes 3 cycles a turn of its loop and 1 more,
; and 0 to 2 nops make up the rest.
FIXED_CYCLES    equ     26
DELAY_CYCLES    equ     SYMBOL_CYCLES - FIXED_CYCLES
DELAY_TURNS     equ     (DELAY_CYCLES - 1) / 3
DELAY_REST      equ     (DELAY_CYCLES - 1) - 3 * DELAY_TURNS   ; 0 to 2 nops

        if SYMBOL_CYCLES * 4 * SYMBOL_RATE != CLOCK_HZ
          error "the clock is not a whole number of instruction cycles a symbol"
        endif
        if (DELAY_TURNS < 1) || (DELAY_TURNS > 255)
          error "the delay loop cannot count the cycles of a symbol at this clock"
        endif

; Variables
        cblock  0x07
          symbols               ; the byte being sent, its next symbol in bit 7
          symbols_left          ; symbols of that byte still to send
          byte_index            ; its number in the table
          delay                 ; the delay loop's count
        endc

        org     0x0000          ; the reset vector's movlw leaves the
        movwf   OSCCAL          ; factory calibration in W
        goto    start

        ; A call reaches only the first 256 words of a page on this part, and
        ; the table's computed jump only those too: the table comes first.
        #include "MSK144TBL.INC"
        if (msk144_symbols + SYMBOL_BYTES) >= 0x100
          error "the table must lie in the first 256 words"
        endif

start:
        movlw   255 - ((1 << SYMBOL_PIN) | (1 << KEY_PIN))
        movwf   GPIO            ; symbol pin low, transmitter off, before
        tris    GPIO            ; the two pins drive; the others are inputs
        clrf    byte_index
        movf    byte_index, w
        call    msk144_symbols
        movwf   symbols
        movlw   8
        movwf   symbols_left

; One symbol: 3 cycles to work out the pins, the write, then the rest.
next_symbol:
        movlw   1 << KEY_PIN    ; transmitter on, symbol pin from bit 7
        btfsc   symbols, 7
        iorlw   1 << SYMBOL_PIN
        movwf   GPIO            ; the symbol starts
        rlf     symbols, f      ; bit 6 up to bit 7 for the symbol after
        decfsz  symbols_left, f
        goto    same_byte
        incf    byte_index, f   ; the byte's last symbol: fetch the next,
        movlw   SYMBOL_BYTES    ; the first again after the last
        xorwf   byte_index, w
        btfsc   STATUS, Z
        clrf    byte_index
        movf    byte_index, w
        call    msk144_symbols
        movwf   symbols
        movlw   8
        movwf   symbols_left
        goto    wait
same_byte:
        goto    $ + 1           ; as long as a new byte's way, 2 cycles a goto
        goto    $ + 1
        goto    $ + 1
        goto    $ + 1
        goto    $ + 1
        goto    $ + 1
        goto    $ + 1
        goto    $ + 1
wait:
        movlw   DELAY_TURNS
        movwf   delay
delay_turn:
        decfsz  delay, f
        goto    delay_turn
        if DELAY_REST >= 1
          nop
        endif
        if DELAY_REST >= 2
          nop
        endif
        goto    next_symbol

        end
