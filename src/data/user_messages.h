#pragma once
// What the data module itself has to tell the person at the station (start-up failures, the
// meaning of an option being saved). The program's dialog service answers it with message boxes.
#include <QString>

namespace quelvara {

class UserMessages {
public:
    virtual ~UserMessages() = default;
    // A plain message box with the program's title as caption (OK button).
    virtual void message(const QString &text) = 0;
};

} // namespace quelvara
