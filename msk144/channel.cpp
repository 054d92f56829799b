#include "channel.h"

Msk144Symbols frame_of_words(const ChannelWords& words)
{
    Msk144Symbols frame;
    for (int b = 0; b < msk144_frame_byte_count; ++b)
        frame.bytes[b] = static_cast<uint8_t>(words[b / 8] >> (56 - 8 * (b % 8)));
    return frame;
}

ChannelWords words_of_frame(const Msk144Symbols& frame)
{
    ChannelWords words{};
    for (int b = 0; b < msk144_frame_byte_count; ++b)
        words[b / 8] |= uint64_t{frame.bytes[b]} << (56 - 8 * (b % 8));
    return words;
}

Msk144Symbols channel_symbols(const PayloadBits& bits)
{
    ChannelWords words = channel_constant;
    for (int i = 0; i < payload_bit_count; ++i)
        if (bits[i])
            for (int w = 0; w < 3; ++w)
                words[w] ^= channel_columns[i][w];
    return frame_of_words(words);
}

std::string msk144_symbol_text(const Msk144Symbols& symbols)
{
    std::string text(msk144_symbol_count, '0');
    for (int j = 0; j < msk144_symbol_count; ++j)
        if (symbols.symbol(j))
            text[j] = '1';
    return text;
}
