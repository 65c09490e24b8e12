// The request that an update run in progress end early, as when the program is closed while it
// waits on a slow or silent server, or the command-line tool's deadline has passed. One flag for
// the process, kept with the run's other shared state (UpdateRunState): RequestUpdateStop raises
// it, StartUpdateThread lowers it again before a new run begins. The run's download looks at it
// while it waits for bytes and the application of a document between rows; a run that sees it
// ends where it is: the document being applied is rolled back whole, and no mark is stored.
// Safe from any thread.
#pragma once

void RequestUpdateStop();
bool UpdateStopRequested();
// Lowers the flag, for the next run.
void ResetUpdateStop();
