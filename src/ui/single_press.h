#pragma once

// One press per held key on a button: the keyboard's repeats do not press it again.

class QAbstractButton;

/// Makes a held key act once on button: the presses that the keyboard repeats while a key is
/// held down are dropped. (A push button clicks on every Enter or Return press it gets, repeats
/// included, so a held key would otherwise print one job per repeat.)
void IgnoreKeyRepeat(QAbstractButton* button);
