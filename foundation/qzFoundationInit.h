#pragma once
// Start-up and shut-down of the foundation's process-wide objects, in the
// program's unit order: folders, logged user, form-side activity recorder,
// program version and firm paths, the no-database globals (GUI settings, number
// format, first server settings), the connection-side activity recorder and the
// two profilers. DoneFoundation frees them in reverse order; both may run again.

// Raises when a unit cannot start (the globals unit with
// "initialization error in uniti qzNoDbGlobals:"); what was built is freed then.
void InitFoundation();
void DoneFoundation();
