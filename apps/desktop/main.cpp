/*
 * Starts the desktop program by handing its arguments to the shell.
 */
#include "shell/run.h"

int main(int argc, char** argv) {
  vantorium_desktop_lib::run_desktop_app(argc, argv);
}
