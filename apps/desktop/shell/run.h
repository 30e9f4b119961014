#pragma once

// The desktop program from its entry to the end of the process.
namespace vantorium_desktop_lib {

// Sets up logging, keeps the program to one instance (a second launch
// hands over and ends with 0), opens the window "main", runs the start-up
// sequence and the event loop, and ends the process with the loop's exit
// code without waiting for background work. "--automation" lets a
// WebDriver session drive the window and the stores be a test's fakes
// (test runs only).
[[noreturn]] void run_desktop_app(int argc, char** argv);

}  // namespace vantorium_desktop_lib
