// The pieces every screen's buttons are made of: a menu item from a normal and a pressed
// frame, and the click a button plays before it acts.
#pragma once

#include "engine/Menu.h"

namespace screens {

// A menu item showing the frame `normal`, and `pressed` while held (autoreleased).
bw::MenuItemSprite* makeButton(const char* normal, const char* pressed, bw::MenuCallback callback);
// "click.mp3", through the sound switches.
void playClick();
// A button whose action the host cannot perform: greyed and dimmed, and it takes no touch.
void showDisabled(bw::MenuItem* item);
// The rate button: disabled where the host opens no links.
bw::MenuItemSprite* makeRateButton(bw::MenuCallback callback);

}  // namespace screens
