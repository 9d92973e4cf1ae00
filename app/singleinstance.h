#pragma once

#include <QSharedMemory>
#include <QString>

// Keeps a second copy of the program from running: the first copy holds a named shared-memory
// segment for its whole run.
class LMRSingleInstance
{
public:
    enum Result { Acquired, AlreadyRunning, Failed };

    explicit LMRSingleInstance(const QString &key);
    ~LMRSingleInstance();

    Result acquire();
    void release();

private:
    QString m_key;
    QSharedMemory m_memory;
};
