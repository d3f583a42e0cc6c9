#pragma once

#include <QString>
#include <functional>

class QButtonGroup;
class QLineEdit;
class QWidget;

/// Makes the window tell a screen reader what a sighted user sees: the control that takes the
/// focus as it is once the focus has moved (nothing of it before), each box's whole text, a box's
/// further labels (the interest box's "% Per Year") after its value, and the hint as the window's
/// description, which is read when the window comes up. Nothing on the screen changes. Called
/// before the window's controls are made, since Qt keeps the first accessible interface made for a
/// control.
void MakeSpoken(QWidget* window, const QString& hint);

/// Names each button of the group by its place among the group's buttons as they lie on the
/// screen, left to right ("Term unit, 1 of 3"); groupName is left out when the group's name is
/// already read from a container around it.
void DescribeRadioGroup(const QButtonGroup* group, const QString& groupName);

/// Tells the screen reader, after what it is saying and without moving the focus, that the box
/// holds a newly solved value ("Payment 400.76, solved"), unless the focus is in the box or the
/// box shows the same value as when last told (or as when the focus was in it).
void TellSolved(QLineEdit* box);

/// Says text after what the screen reader is saying, without moving the focus.
void Announce(QWidget* window, const QString& text);

/// What hears the announcements: the text in.
using AnnouncementListener = std::function<void(const QString& text)>;

/// Puts listener in place of the accessibility bus for announcements (an empty one puts the bus
/// back) and returns the one it replaced, so that a test can see what would be said.
AnnouncementListener SetAnnouncementListener(AnnouncementListener listener);
