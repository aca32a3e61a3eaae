#pragma once

#include <string>

// Opens a document with the program the user's system associates with its kind, as a double click in
// the file manager would, and returns at once without waiting for that program. Windows: the shell's
// "open" verb. Linux: xdg-open, started directly (never through a shell) in a process of its own
// session, so that it outlives the installer and leaves no child behind; its output goes nowhere.
// Returns false with ErrorText when the viewer could not be started.
bool OpenWithSystemViewer(const std::string& Path, std::string& ErrorText);
