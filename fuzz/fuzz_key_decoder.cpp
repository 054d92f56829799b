// The key decoder over any byte stream from a terminal, with the pause that
// tells a lone Esc from a sequence coming wherever the input puts a 0xFF
// byte followed by 0xFE (the pair itself is not fed).
#include <cstdint>
#include <vector>

#include "check.h"
#include "platform/portable/key_decoder.h"

namespace {

void check_event(const KeyEvent& key)
{
    if (key.kind == KeyEvent::typed) {
        FUZZ_CHECK(key.character <= 0x10FFFF);
        FUZZ_CHECK(!(key.character >= 0xD800 && key.character <= 0xDFFF));
    }
    if (key.kind == KeyEvent::extended || key.kind == KeyEvent::none)
        FUZZ_CHECK(key.character == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, std::size_t size)
{
    KeyDecoder decoder;
    std::size_t events = 0, fed = 0;
    for (std::size_t i = 0; i < size; ++i) {
        if (bytes[i] == 0xFF && i + 1 < size && bytes[i + 1] == 0xFE) {
            bool was_busy = key_decoder_busy(decoder);
            bool was_escape = decoder.state == KeyDecoder::escape;
            KeyEvent key = key_decoder_pause(decoder);
            check_event(key);
            // Only a pending Esc becomes a key of its own.
            FUZZ_CHECK((key.kind != KeyEvent::none) == was_escape);
            if (was_escape)
                FUZZ_CHECK(key.kind == KeyEvent::typed && key.character == 27);
            if (!was_busy)
                FUZZ_CHECK(!key_decoder_busy(decoder));
            FUZZ_CHECK(decoder.state != KeyDecoder::escape);
            events += key.kind != KeyEvent::none;
            ++i;
            continue;
        }
        const uint8_t byte = bytes[i];
        const bool plain = !key_decoder_busy(decoder) && byte < 0x80 && byte != 0x1B;
        KeyEvent key = key_decoder_feed(decoder, byte);
        ++fed;
        check_event(key);
        // Outside a sequence a plain byte is the key it stands for.
        if (plain) {
            FUZZ_CHECK(key.kind == KeyEvent::typed);
            FUZZ_CHECK(key.character == (byte == 0x7F ? 8u : byte));
        }
        events += key.kind != KeyEvent::none;
        FUZZ_CHECK(events <= fed + size);
    }
    // Esc, then a pause, always leaves the decoder ready for the next key.
    key_decoder_feed(decoder, 0x1B);
    key_decoder_pause(decoder);
    FUZZ_CHECK(!key_decoder_busy(decoder));
    KeyEvent a = key_decoder_feed(decoder, 'a');
    check_event(a);
    return 0;
}
