#pragma once
// The whole run of the program: guard, splash, formats, data modules, windows, message loop.
class QApplication;

namespace quelvara {

class QtDialogService;

// Runs the program and returns its exit status.
int runProgram(QApplication &app, QtDialogService &dialogs);

} // namespace quelvara
