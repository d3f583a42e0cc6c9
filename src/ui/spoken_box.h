#pragma once

// The value box as a screen reader is given it: one of the accessible interfaces of the spoken
// window (spoken_window.cpp maps each control's class to its interface).

class QAccessibleInterface;
class QLineEdit;

/// The accessible interface of box: its whole text as one attribute run, and its labels after the
/// first (and its own description) as its description.
QAccessibleInterface* SpokenBoxInterface(QLineEdit* box);
