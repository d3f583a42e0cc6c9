#pragma once

// The window's fault display: the message box, its title and text, and the handler that shows
// faults.

#include <QString>
#include <functional>

class Exception;

/// The program's title as its fault box shows it: the executable's file name without its folder
/// and without everything from its first ".", the first character as it is and the others in
/// lower case ("/opt/CALC.EXE" gives "Calc").
QString ApplicationTitle(const QString& executablePath);

/// The fault box's text: message, with "." appended when its last character's code is above
/// that of "." (so "overflow" gets one, and "done." or "ends in a blank " do not).
QString FaultText(const QString& message);

/// What shows a fault to the user: title and text in, back when the user has dismissed it.
using FaultPresenter = std::function<void(const QString& title, const QString& text)>;

/// Puts presenter in place of the modal message box (an empty one puts the box back) and returns
/// the one it replaced, so that a test can see each fault instead of waiting on a box.
FaultPresenter SetFaultPresenter(FaultPresenter presenter);

/// Shows fault in a modal critical box with one OK button, titled with the application title,
/// and returns at once: the box takes the window's input until it is dismissed, within the
/// window's own event loop. A fault that comes while a box is up waits for it. When the box has
/// gone the control that had the focus, or had just been given it, has it again.
void ShowFault(const Exception& fault);

/// Runs handler the way every event of the window runs: a fault ends it and is shown by
/// ShowFault, never ending the program, and a floating-point fault sets the floating-point mode
/// again. Returns false when a fault was shown.
bool RunHandler(const std::function<void()>& handler);
