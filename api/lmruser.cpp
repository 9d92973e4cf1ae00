/*
 * Holds a member's id, avatar and nickname; copyFrom copies all three.
 */
#include "lmruser.h"

LMRUser::LMRUser(QObject *parent) : QObject(parent)
{
}

void LMRUser::copyFrom(const LMRUser &other)
{
    m_memberId = other.m_memberId;
    m_avatar = other.m_avatar;
    m_nickname = other.m_nickname;
}
