#pragma once
// One running copy of the program per desktop session: a lock file in the user's runtime folder,
// named after the display. A copy that ends (or crashes) frees it.
#include <QString>
#include <memory>

class QLockFile;

namespace quelvara {

class SingleInstanceGuard {
public:
    // The lock of this user's current desktop session.
    static QString defaultPath();

    explicit SingleInstanceGuard(const QString &lockPath = defaultPath());
    ~SingleInstanceGuard();

    // Takes the guard without waiting; false when another running copy holds it.
    bool tryAcquire();
    // Frees the guard before the program ends (logoff starts the next copy).
    void release();

private:
    std::unique_ptr<QLockFile> m_lock;
};

} // namespace quelvara
