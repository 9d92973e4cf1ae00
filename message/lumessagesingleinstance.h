#pragma once

#include <QSharedMemory>

// One message-mode viewer at a time, marked by a one-byte shared memory segment.
class LuMessageSingleInstance
{
public:
    static const char *const Key; // "LUMORA_LU_MESSAGE"

    enum Outcome { First, AlreadyRunning, Failed };

    LuMessageSingleInstance();
    Outcome acquire();

private:
    QSharedMemory m_memory;
};
