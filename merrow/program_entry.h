// The start-up of both Merrow programs.
#pragma once

// Initialises the application, creates Form1 as its main window and runs the message loop until the
// window closes. An exception that escapes is shown by the application: an Exception as it is, anything
// else as an Exception with an empty message. Returns the program's exit status: 0, or 1 when the start
// failed or an exception escaped.
int ProgramEntry();
