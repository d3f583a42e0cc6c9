#pragma once

class QLineEdit;

/// Shows a value box as the solved one or as an ordinary box. Solved: the pure green background
/// that marks the solved value, text that reads on it at a contrast of at least 4.5:1 (the
/// theme's own text colour where it does, else black) and the accessible description "Solved".
/// Ordinary: the theme's own colours and no description. The box keeps its look through a change
/// of theme while the program runs. The first call for a box adds an event filter to it, so it
/// is best made before anything else watches the box.
void ShowSolved(QLineEdit* box, bool solved);
