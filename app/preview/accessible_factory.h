#pragma once

// Lets Qt's accessibility find the program's own interfaces: the lamp field with its lamps, and
// the preview as a window of its own. Qt keeps the first interface it made for a widget, so this
// runs before any of them is made: once, at the start, however often it is called.
void installAccessibleFactory();
