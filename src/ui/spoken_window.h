#pragma once

// Everything the calculator window tells a screen reader, and nothing else: which accessible
// interface each control is given, the names and descriptions the screen does not give, when the
// screen reader hears of the focus, and what is announced. Nothing on the screen changes; the
// layout places the controls and the solved look paints them, and neither says anything.

#include <QString>
#include <functional>

class QLineEdit;
class QWidget;

/// Makes the window tell a screen reader what a sighted user sees: the control that takes the
/// focus as it is once the focus has moved (nothing of it before), each box's whole text, a box's
/// further labels (the interest box's "% Per Year") after its value, and the hint as the window's
/// description, which is read when the window comes up. Called before the window's controls are
/// made, since Qt keeps the first accessible interface made for a control.
void MakeSpoken(QWidget* window, const QString& hint);

/// Once the window's controls are made and placed: names each box by the first label that points
/// to it, each bare frame "Separator", and each radio button by its group and its place among the
/// group's buttons as they lie on the screen, left to right ("Term unit, 1 of 3").
void NameControls(QWidget* window);

/// Describes the box as the one that holds the solved value ("Solved", read after its value and
/// its further labels), or as an ordinary box.
void DescribeSolved(QLineEdit* box, bool solved);

/// Tells the screen reader that the box holds a newly solved value ("Payment 400.76, solved"),
/// after what it is saying and without moving the focus, once the event that solved it is over;
/// not when the focus is in the box or the box shows the same value as when last told (or as
/// when the focus was in it).
void TellSolved(QLineEdit* box);

/// Says text after what the screen reader is saying, without moving the focus.
void Announce(QWidget* window, const QString& text);

/// Takes the text of each announcement in place of the accessibility bus.
using AnnouncementListener = std::function<void(const QString& text)>;

/// Puts listener in place of the accessibility bus for announcements (an empty one puts the bus
/// back) and returns the one it replaced, so that a test can see what would be said.
AnnouncementListener SetAnnouncementListener(AnnouncementListener listener);
