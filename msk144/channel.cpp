#include "channel.h"

std::string channel_symbols(const PayloadBits& bits)
{
    ChannelWords words = channel_constant;
    for (int i = 0; i < payload_bit_count; ++i)
        if (bits[i])
            for (int w = 0; w < 3; ++w)
                words[w] ^= channel_columns[i][w];
    std::string symbols(channel_symbol_count, '0');
    for (int j = 0; j < channel_symbol_count; ++j)
        if (words[j / 64] >> (63 - j % 64) & 1)
            symbols[j] = '1';
    return symbols;
}
