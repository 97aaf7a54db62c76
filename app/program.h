#pragma once

// The program as its entry runs it: the application object, the main
// window and its dialogs, the event loop; returns the exit status. A test
// runs it whole in a process of its own.
int RunProgram(int argc, char* argv[]);
