#pragma once

#include <functional>
#include <string>

// Flags and answers of MessageBox, with the classic values.
constexpr unsigned MB_OK = 0x0;
constexpr unsigned MB_ICONERROR = 0x10;
constexpr unsigned MB_ICONWARNING = 0x30;
constexpr unsigned MB_ICONINFORMATION = 0x40;
constexpr int IDOK = 1;

// A modal message box with one OK button; returns IDOK. The caption defaults to the application's title.
// In headless runs nothing is shown: "message box: TEXT" is written to standard output and the box is
// answered with OK at once. In windowed runs on Windows the box is the system's own message box, unless an
// automation script drives the run; otherwise it is a modal form named "MessageBox" whose button is
// named "OKButton", so a script can press it.
int MessageBox(const std::string& text, const std::string& caption = std::string(), unsigned flags = MB_OK);
void ShowMessage(const std::string& text);

// While a sink is set no box is shown on any backend: its text goes to the sink and the box counts as
// answered with OK. A run that nobody watches (the command line's unattended mode) sets one.
using TMessageSink = std::function<void(const std::string& Text)>;
void SetMessageSink(TMessageSink Sink);
