#pragma once

// The green look of the solved value box.

class QLineEdit;

/// Shows a value box as the solved one or as an ordinary box. Solved: the pure green background
/// that marks the solved value, and text that reads on it at a contrast of at least 4.5:1 (the
/// theme's own text colour where it does, else black). Ordinary: the theme's own colours. The box
/// keeps its look through a change of theme while the program runs. The first call for a box adds
/// an event filter to it, so it is best made before anything else watches the box.
void ShowSolved(QLineEdit* box, bool solved);
