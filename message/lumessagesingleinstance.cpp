#include "lumessagesingleinstance.h"

const char *const LuMessageSingleInstance::Key = "LUMORA_LU_MESSAGE";

LuMessageSingleInstance::LuMessageSingleInstance() : m_memory(QString::fromLatin1(Key))
{
}

LuMessageSingleInstance::Outcome LuMessageSingleInstance::acquire()
{
    if (m_memory.attach(QSharedMemory::ReadWrite)) {
        // On Unix a segment outlives a viewer that crashed. Detaching removes it when nobody else is
        // attached, so only a viewer that still runs makes the creation below fail.
        m_memory.detach();
        if (m_memory.create(1, QSharedMemory::ReadWrite))
            return First;
        return m_memory.error() == QSharedMemory::AlreadyExists ? AlreadyRunning : Failed;
    }
    return m_memory.create(1, QSharedMemory::ReadWrite) ? First : Failed;
}
