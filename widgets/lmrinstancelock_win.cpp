/*
 * Holds the instance mark as a one-byte QSharedMemory segment named by the key; the mark is held
 * while this process stays attached, and release detaches.
 */
#include "lmrinstancelock.h"

#include <QSharedMemory>

// A named shared memory segment: Windows removes it with its last handle, however the holder ends.

struct LMRInstanceLock::Native
{
    explicit Native(const QString &key) : memory(key) {}
    QSharedMemory memory;
};

LMRInstanceLock::LMRInstanceLock(const QString &key) : m_key(key), m_native(std::make_unique<Native>(key))
{
}

LMRInstanceLock::~LMRInstanceLock()
{
    release();
}

QString LMRInstanceLock::location(const QString &key)
{
    // The system object's name that Qt derives from the key.
    return QSharedMemory(key).nativeKey();
}

LMRInstanceLock::Result LMRInstanceLock::acquire()
{
    if (isHeld())
        return Acquired;
    m_error.clear();
    QSharedMemory &memory = m_native->memory;
    if (memory.attach(QSharedMemory::ReadWrite)) {
        // Attaching succeeded, so another copy created the segment; detaching at once keeps this
        // process from keeping it alive.
        memory.detach();
        return AlreadyHeld;
    }
    if (memory.create(1, QSharedMemory::ReadWrite))
        return Acquired;
    // Covers another copy creating the segment between the attach attempt and create.
    if (memory.error() == QSharedMemory::AlreadyExists)
        return AlreadyHeld;
    m_error = memory.errorString();
    return Failed;
}

void LMRInstanceLock::release()
{
    if (m_native->memory.isAttached())
        m_native->memory.detach();
}

bool LMRInstanceLock::isHeld() const
{
    return m_native->memory.isAttached();
}
