#pragma once

class QWidget;

// Gives the keyboard back to the window a modal box or dialog came up over, once it has closed.
// Qt asks the window manager to activate the window, which some window managers (evilwm among
// them) refuse unless a pager asks, leaving no window with the keyboard; on X the window then
// also takes the input focus itself, as a client may when one of its own windows had it, and
// takes it again for a moment after whenever it finds the keyboard on no window.
void giveKeyboardBack(QWidget* window);

// The same for a window that is no modal box (the handbook, the list of keys): each time it is
// hidden, the keyboard goes back to `to` if that is still shown.
void giveKeyboardBackWhenHidden(QWidget* window, QWidget* to);
