#pragma once

// How the spoken window's announcements reach the screen reader, and whether the screen reader
// reads the window's description as the window comes up: the one place where Qt 6.4 with Orca 43
// (Debian 12) and Qt 6.8 with Orca 48 (Debian 13) differ.

class QAccessibleInterface;
class QObject;
class QString;
class QWidget;

/// True where the screen reader reads a window's description when the window comes up (Orca 43);
/// where it does not (Orca 48), what the description says is announced instead.
bool DescriptionReadAtStart();

/// Hands text to the accessibility bus, to be said after what the screen reader is saying and
/// without moving the focus, whatever has the focus in window.
void SendAnnouncement(QWidget* window, const QString& text);

/// The accessible interface of the notice that carries announcements where Qt has no
/// announcement to send; null for any other object, and always with Qt 6.8.
QAccessibleInterface* NoticeInterface(QObject* object);
