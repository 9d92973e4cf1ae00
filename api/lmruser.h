#pragma once

#include <QObject>
#include <QString>

// The signed-in platform member.
class LMRUser : public QObject
{
    Q_OBJECT

public:
    explicit LMRUser(QObject *parent = nullptr);

    // Decimal text of the platform's numeric member id ("memberid" in API calls).
    QString memberId() const { return m_memberId; }
    void setMemberId(const QString &memberId) { m_memberId = memberId; }

    QString avatar() const { return m_avatar; }
    void setAvatar(const QString &avatar) { m_avatar = avatar; }

    QString nickname() const { return m_nickname; }
    void setNickname(const QString &nickname) { m_nickname = nickname; }

    void copyFrom(const LMRUser &other);

private:
    QString m_memberId;
    QString m_avatar;
    QString m_nickname;
};
