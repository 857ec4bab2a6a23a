// The viewer program (module VekDraw): start-up, the runs over the
// description file, the closing menu and the orderly end. The operations
// act on one Context whose device is the ScreenDevice passed with it.
#pragma once

namespace vek {

struct Context;
class ScreenDevice;

/// Program name and date, the module chain, the dump file name and the
/// header line. c.device must already be the screen.
void InitializeVekDraw(Context& c, ScreenDevice& screen, int argc, const char* const* argv);
/// Makes sure the description file exists: ".vek" is appended when the name
/// alone is not found; a missing file is created from the template when the
/// user agrees, otherwise the program ends with status 1 (ProgramExit).
void StartVekDraw(Context& c, ScreenDevice& screen);
/// Opens the description (11 attempts, a second apart) and prepares one
/// run; the fatal stop when it cannot be opened.
void Restart(Context& c, ScreenDevice& screen);
/// Header check; a bad header asks whether to quit (status 1) or edit.
void StartDataFile(Context& c, ScreenDevice& screen);
/// Closes the last diagram (unless a restart is pending) and the file.
void CloseDatafile(Context& c, ScreenDevice& screen);
/// The menu after a run, until a quit or a repeat is chosen.
void AskClosingAction(Context& c, ScreenDevice& screen);
/// Text mode, macro files removed, optional final dump, trailer line.
void ExitProcedure(Context& c, ScreenDevice& screen);

/// The whole program after the device exists: parameters, runs until the
/// user quits, and the end. Returns the exit status; ProgramExit passes.
int RunVekDraw(Context& c, ScreenDevice& screen, int argc, const char* const* argv);

/// RunVekDraw with every way out taken: a ProgramExit or exhausted memory
/// (the fatal stop, 255) returns its status after the screen is back in
/// text mode and the macro files are gone.
int RunVekDrawToTheEnd(Context& c, ScreenDevice& screen, int argc, const char* const* argv);

}  // namespace vek
