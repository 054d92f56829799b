#include "channel.h"

std::string channel_text(const ChannelWords& words)
{
    std::string symbols(channel_symbol_count, '0');
    for (int j = 0; j < channel_symbol_count; ++j)
        if (channel_symbol(words, j))
            symbols[j] = '1';
    return symbols;
}

std::string channel_symbols(const PayloadBits& bits)
{
    ChannelWords words = channel_constant;
    for (int i = 0; i < payload_bit_count; ++i)
        if (bits[i])
            for (int w = 0; w < 3; ++w)
                words[w] ^= channel_columns[i][w];
    return channel_text(words);
}
