// Turns a failure of a generation run into its one message text.
#pragma once

#include <cstdint>
#include <string>

#include "project/console.h"
#include "project/failure.h"

/// The failure text: optional "Error location: %s (%d)\n\n", then the text chosen by kind, then
/// the failure's detail (if any) on the lines beneath.
std::string FailureText(const CppException& failure);

/// Prints the failure text to the console, or shows it in the error box when console is null.
void ReportFailure(const CppException& failure, ConsoleInterface* console);

/// The system's message text for an error code, with its trailing line end.
std::string SystemErrorText(uint32_t code);

/// Shows a text in a modal box captioned "Error" with the error icon and an OK button. The front
/// end provides it (the desktop app shows a box, the command line prints to standard error).
void ShowErrorBox(const std::string& text);
using ErrorBoxHandler = void (*)(const std::string& text);
/// Installs the front end's box. Until one is installed, and after a null handler, the text goes
/// to standard error with a line end after it.
void SetErrorBoxHandler(ErrorBoxHandler handler);
