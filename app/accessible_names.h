#pragma once

class QWidget;

// Names for screen readers and automation where a control shows no text of its own: a picture
// button goes by its hint, the colour button by the caption above it, a field and its spin
// control by the field's label. Tooltips stay as they are. Finds the controls by object name.
void setAccessibleNames(QWidget& window);
