#pragma once
// Start-up and shut-down of the user-interface framework, after the
// application object exists and before the first form: Hungarian platform
// texts (with Qt's own), the translator and its Language folder, the base
// form's unit (replacement list, keyboard router) and the message sink of the
// lower units (the program's message box). DoneFoundationUi undoes it in
// reverse order; both may run again.

void InitFoundationUi();
void DoneFoundationUi();
