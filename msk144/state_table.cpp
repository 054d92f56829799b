// The states and provinces of the RTTY roundup exchange and their numbers
// in its 13-bit field, measured (scripts/derive-msk144-tables writes this
// file): ft8code packs "K1A W9X 579 XY" for every two and three letters; a
// name it packs as type 3 is one, and payload bits 61-73 are its number.
#include "pack.h"

const State states[] = {
    {"AL", 8001}, {"AK", 8002}, {"AZ", 8003}, {"AR", 8004},  {"CA", 8005},  {"CO", 8006},
    {"CT", 8007}, {"DE", 8008}, {"FL", 8009}, {"GA", 8010},  {"HI", 8011},  {"ID", 8012},
    {"IL", 8013}, {"IN", 8014}, {"IA", 8015}, {"KS", 8016},  {"KY", 8017},  {"LA", 8018},
    {"ME", 8019}, {"MD", 8020}, {"MA", 8021}, {"MI", 8022},  {"MN", 8023},  {"MS", 8024},
    {"MO", 8025}, {"MT", 8026}, {"NE", 8027}, {"NV", 8028},  {"NH", 8029},  {"NJ", 8030},
    {"NM", 8031}, {"NY", 8032}, {"NC", 8033}, {"ND", 8034},  {"OH", 8035},  {"OK", 8036},
    {"OR", 8037}, {"PA", 8038}, {"RI", 8039}, {"SC", 8040},  {"SD", 8041},  {"TN", 8042},
    {"TX", 8043}, {"UT", 8044}, {"VT", 8045}, {"VA", 8046},  {"WA", 8047},  {"WV", 8048},
    {"WI", 8049}, {"WY", 8050}, {"NB", 8051}, {"NS", 8052},  {"QC", 8053},  {"ON", 8054},
    {"MB", 8055}, {"SK", 8056}, {"AB", 8057}, {"BC", 8058},  {"NWT", 8059}, {"NF", 8060},
    {"LB", 8061}, {"NU", 8062}, {"YT", 8063}, {"PEI", 8064}, {"DC", 8065},  {"DR", 8066},
    {"FR", 8067}, {"GD", 8068}, {"GR", 8069}, {"OV", 8070},  {"ZH", 8071},  {"ZL", 8072},
};
const int state_count = static_cast<int>(sizeof states / sizeof states[0]);
