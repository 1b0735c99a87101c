#pragma once

// The program with its window: the application, the language, the operator (the embedded sandbox when
// none is configured), the main window's start-up, and the event loop. Returns the exit code. Without a
// display it says so (naming the headless automation) and returns 1.
int RunWindowProgram(int &argc, char **argv);
