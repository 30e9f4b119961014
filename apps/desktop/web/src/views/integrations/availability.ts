import { insideShell } from "../../api/backend";

// The program in the window cannot yet open a terminal for a set-up step nor
// import a popularity file (both answer "unsupported"); the demo can. What
// the program cannot do is not offered there.
export const canOpenTerminal = (): boolean => !insideShell();
export const canImportPopularity = (): boolean => !insideShell();
