#pragma once

#include "livekind.h"
#include "lmrapireply.h"
#include "lmrbroadcast.h"
#include "lmrservices.h"
#include "qenchandler.h"

#include <QDialog>
#include <QJsonObject>
#include <QList>
#include <QPixmap>

class CourseItemView;
class QAbstractButton;

namespace Ui {
class AirConfigDialog;
}

// The form that describes a new broadcast (title, cover, kind) and creates it on the platform.
// Accepted once the platform created the broadcast, which the dialog then hands back.
class AirConfigDialog : public QDialog, public QENCHandler
{
    Q_OBJECT

public:
    static constexpr int NormalHeight = 315;
    static constexpr int OptionHeight = 355;
    static constexpr int ClassHeight = 420;

    // Uses the context (settings), the API (create, upload, pickers) and the user.
    explicit AirConfigDialog(const LMRWindowServices &services, QWidget *parent = nullptr);
    ~AirConfigDialog() override;

    // permissions: the "data" of the live-permission reply ("single_pay", "course_pay", "secret").
    int exec(const QJsonObject &permissions);
    void applyPermissions(const QJsonObject &permissions);

    LiveKind liveKind() const;
    void setLiveKind(LiveKind kind);
    // The created broadcast once the dialog has been accepted; null before.
    const LMRBroadcast &broadcast() const { return m_broadcast; }
    // The platform was asked to finish a broadcast still running there (whatever it answered).
    bool finishedRunningBroadcast() const { return m_finishedRunning; }

    // Takes a picture file as the cover (600 x 600 centre crop); false with an alert when unreadable.
    bool setCoverImageFile(const QString &path);
    QPixmap coverPicture() const { return m_coverPicture; }
    QString coverUrl() const { return m_coverUrl; }

    // What the pickers hand back.
    void insertTopic(const QString &topic);
    void selectGame(const QJsonObject &game);
    void selectCourse(const QJsonObject &course);
    QJsonObject selectedGame() const { return m_selectedGame; }
    QJsonObject selectedCourse() const { return m_selectedCourse; }
    QList<QJsonObject> courseList() const { return m_courseList; }

    QString tipsText() const;
    bool isBusy() const { return m_busy; }

Q_SIGNALS:
    // A broadcast still running on the platform was finished at the user's request; `result` holds its
    // figures. The dialog stays open.
    void finishedRunningLive(const QJsonObject &result);

public Q_SLOTS:
    void didClickedOK();
    void didClickedCancel();
    void didCheckedLiveMode(QAbstractButton *button, bool isChecked);
    void didClickedNewTopic();
    void didClickedCoverButton();
    void finishedUploadCover(int result, QJsonObject *resObject);
    void errorUploadCover();
    void didClickedCourseSelector();
    void didClickedCourseMore();
    void finishedGetCourseAdminUrl(int result, QJsonObject *resObject);
    void didClickedSelectedButtonOnCItemView(CourseItemView *itemView);
    void finishedGetCourseList(int result, QJsonObject *resObject);
    void didClickedCopyButton();
    void didClickedGameSelector();
    bool checkGamePushAction(QJsonObject &gameInfo);
    // A course list request that got no answer gives the dialog back to the user.
    void errorGetCourseList();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void didCreateLiveVideo(const LMRApiReply &reply);
    void didFinishRunningLive(const LMRApiReply &reply);
    bool validate();
    void createLive();
    void setBusy(bool busy);
    void showTips(const QString &text);
    void hideTips();
    void updateCover();
    void showClassView();
    void rebuildCourseList();
    void setBaseHeight(int height);
    bool isPortrait() const;
    QString memberId() const;

    Ui::AirConfigDialog *ui;
    LMRWindowServices m_services;
    QString m_courseAdminUrl;
    QString m_coverUrl;
    QPixmap m_coverPicture;
    QJsonObject m_selectedCourse;
    QList<QJsonObject> m_courseList;
    QJsonObject m_selectedGame;
    LMRBroadcast m_broadcast;
    bool m_finishedRunning = false;
    bool m_busy = false;
    bool m_adminUrlRequested = false;
};
