#include "singleinstance.h"

LMRSingleInstance::LMRSingleInstance(const QString &key) : m_key(key), m_memory(key)
{
}

LMRSingleInstance::~LMRSingleInstance()
{
    release();
}

LMRSingleInstance::Result LMRSingleInstance::acquire()
{
    {
        // On Unix a segment outlives a copy that was killed. Attaching and detaching removes it when
        // nobody else is attached, and leaves it alone while another copy runs.
        QSharedMemory stale(m_key);
        if (stale.attach())
            stale.detach();
    }
    if (m_memory.attach(QSharedMemory::ReadWrite)) {
        m_memory.detach();
        return AlreadyRunning;
    }
    return m_memory.create(1, QSharedMemory::ReadWrite) ? Acquired : Failed;
}

void LMRSingleInstance::release()
{
    if (m_memory.isAttached())
        m_memory.detach();
}
