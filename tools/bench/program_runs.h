#pragma once
// The program itself, started as another process of the benchmark under Xvfb with the xcb
// platform (a real X server, as on a desktop): its peak memory at the login window, and the time
// from "Acessar" until the main window is drawn and then usable.
#include "data/connection.h"

#include <QString>
#include <optional>

namespace quelvara {
class TDmDados;
}

namespace quelvara::bench {

// In the child process: the program up to its login window, shown and drawn; then the end.
int startupOnly(int argc, char *argv[]);
// In the child process: the program's start, a login as $QUELVARA_BENCH_LOGIN with the password
// in $QUELVARA_BENCH_PASSWORD_FILE, "Acessar", and the milliseconds until the main window is
// first drawn and until it is usable, printed as "drawn-ms N" and "usable-ms N".
int loginToUsable(int argc, char *argv[]);
// In the child process: the program's start, then the whole agenda scrolled through its data
// module ("rolar a agenda inteira"), for the peak memory of both.
int scrollOnly(int argc, char *argv[]);
// The whole agenda through the table object, first row to last and back: what a grid scrolled
// over it asks. Returns the rows passed.
qlonglong scrollAgenda(TDmDados &dados);

struct ProgramRun {
    std::optional<double> peakMb;
    std::optional<double> drawnMs;
    std::optional<double> usableMs;
    QString platform; // "xcb" under Xvfb, or "offscreen" where no Xvfb is installed
    QString output;   // what the program printed
    QString error;
};

// Runs this program (self) in mode ("--startup-only", "--scroll-only" or "--login-to-usable") on
// the database of
// connection, under GNU time.
ProgramRun runProgram(const ConnectionSettings &connection, const QString &self, const QString &mode, const QString &login = {},
                      const QString &passwordFile = {});

} // namespace quelvara::bench
