// The colours of the console state: foreground and background as palette
// numbers 0 to 15, held by each backend and changed by con_set_colour.
#pragma once

struct ConsoleColours {
    int foreground = 7;  // light grey
    int background = 0;  // black
};

// The colours after con_set_colour(foreground, background): a part outside
// 0 to 15, taken as an unsigned number, keeps its current value.
inline ConsoleColours colours_after(ConsoleColours current, int foreground, int background)
{
    if (static_cast<unsigned>(foreground) <= 15)
        current.foreground = foreground;
    if (static_cast<unsigned>(background) <= 15)
        current.background = background;
    return current;
}

// The console attribute of the colours: foreground + 16 x background.
inline int colour_attribute(ConsoleColours colours)
{
    return colours.foreground + 16 * colours.background;
}
