#pragma once
// The whole run of the program: guard, splash, formats, data modules, windows, message loop.
#include <memory>

class QApplication;

namespace quelvara {

class QtDialogService;
class TDmDados;

// Everything the program creates at start, in the order it creates it.
class Program {
public:
    Program(QApplication &app, QtDialogService &dialogs);
    ~Program();

    // Start-up up to the login window: false when this copy must end (another copy runs,
    // Server.dat missing). exitCode() then tells with what.
    bool start();
    int exitCode() const { return m_exitCode; }
    // Shows the login window and runs the message loop.
    int exec();
    // The data module, once started (the benchmark measures the program's own).
    TDmDados *dataModule() const;

private:
    struct Parts;
    QApplication &m_app;
    QtDialogService &m_dialogs;
    std::unique_ptr<Parts> m_parts;
    int m_exitCode = 0;
};

// Runs the program and returns its exit status.
int runProgram(QApplication &app, QtDialogService &dialogs);

} // namespace quelvara
