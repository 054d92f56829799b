// The ARRL sections and their numbers in the field-day message, measured
// (scripts/derive-msk144-tables writes this file): ft8code packs
// "K1A W9X 1A XY" for every two and three letters; a name it packs as type
// 0.3 is a section, and payload bits 64-70 are its number.
#include "pack.h"

const Section sections[] = {
    {"AB", 1},   {"AK", 2},   {"AL", 3},   {"AR", 4},   {"AZ", 5},   {"BC", 6},   {"CO", 7},
    {"CT", 8},   {"DE", 9},   {"DX", 84},  {"EB", 10},  {"GA", 15},  {"GH", 16},  {"IA", 17},
    {"ID", 18},  {"IL", 19},  {"IN", 20},  {"KS", 21},  {"KY", 22},  {"LA", 23},  {"MB", 26},
    {"ME", 28},  {"MI", 29},  {"MN", 30},  {"MO", 31},  {"MS", 32},  {"MT", 33},  {"NB", 86},
    {"NC", 34},  {"ND", 35},  {"NE", 36},  {"NH", 38},  {"NL", 39},  {"NM", 41},  {"NS", 25},
    {"NV", 46},  {"OH", 47},  {"OK", 48},  {"OR", 52},  {"PE", 85},  {"PR", 55},  {"QC", 56},
    {"RI", 57},  {"SB", 58},  {"SC", 59},  {"SD", 61},  {"SF", 63},  {"SK", 66},  {"SV", 69},
    {"TN", 70},  {"UT", 71},  {"VA", 72},  {"VI", 73},  {"VT", 74},  {"WI", 76},  {"WV", 81},
    {"WY", 83},  {"EMA", 11}, {"ENY", 12}, {"EPA", 13}, {"EWA", 14}, {"LAX", 24}, {"MDC", 27},
    {"NFL", 37}, {"NLI", 40}, {"NNJ", 42}, {"NNY", 43}, {"NTX", 45}, {"ONE", 49}, {"ONN", 50},
    {"ONS", 51}, {"ORG", 53}, {"PAC", 54}, {"SCV", 60}, {"SDG", 62}, {"SFL", 64}, {"SJV", 65},
    {"SNJ", 67}, {"STX", 68}, {"TER", 44}, {"WCF", 75}, {"WMA", 77}, {"WNY", 78}, {"WPA", 79},
    {"WTX", 80}, {"WWA", 82},
};
const int section_count = static_cast<int>(sizeof sections / sizeof sections[0]);
