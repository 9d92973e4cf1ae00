#pragma once

#include <QString>
#include <memory>

// Marks the one running copy of a program, named by a key. The operating system lets go of the mark
// however the copy ends (a crash or a kill included), so a later copy never finds one left behind,
// and programs started by the holder do not inherit it.
class LMRInstanceLock
{
public:
    enum Result { Acquired, AlreadyHeld, Failed };

    explicit LMRInstanceLock(const QString &key);
    ~LMRInstanceLock();
    LMRInstanceLock(const LMRInstanceLock &) = delete;
    LMRInstanceLock &operator=(const LMRInstanceLock &) = delete;

    Result acquire();
    void release();
    bool isHeld() const;

    // Why the last acquire failed, for the log.
    QString errorString() const { return m_error; }

    // Where the mark of `key` lives (a file, or a system object's name).
    static QString location(const QString &key);

private:
    struct Native; // what holds the mark, per platform
    QString m_key;
    QString m_error;
    std::unique_ptr<Native> m_native;
};
