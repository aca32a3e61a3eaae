#pragma once

#include <functional>
#include <string>
#include <vector>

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

// A modal question with one button per answer (captions in order, the last one the answer that changes
// nothing, which Escape gives); returns the index of the answer chosen, or -1 when no one can answer.
// The box is always the framework's form named "ChoiceBox", its text "ChoiceText" and its buttons
// "ChoiceButton0", "ChoiceButton1", ..., so that an automation script can press one. While a sink is set
// the text goes to it and -1 is returned; a headless run without a script writes "message box: TEXT"
// to standard output and returns -1.
int ChoiceBox(const std::string& text, const std::vector<std::string>& buttons,
              const std::string& caption = std::string());

// While a sink is set no box is shown on any backend: its text goes to the sink and the box counts as
// answered with OK. A run that nobody watches (the command line's unattended mode) sets one.
using TMessageSink = std::function<void(const std::string& Text)>;
void SetMessageSink(TMessageSink Sink);
