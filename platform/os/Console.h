#pragma once

// Standard output and standard error for a program that may have been started without them.
//
// A windowed Windows program gets no console: its standard streams lead nowhere unless the one who
// started it redirected them. For a run whose output matters (the command line's unattended runs), the
// streams that lead nowhere are joined to the console of the parent process when it has one, so that
// the program prints into the console it was started from; its text is then shown as UTF-8 until the
// program ends. Streams that were redirected to a file or a pipe are kept as they are. On Linux the
// standard streams are always the ones inherited, and this does nothing.
void AttachParentConsole();
