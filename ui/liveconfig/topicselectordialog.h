#pragma once

#include "lmrservices.h"
#include "qenchandler.h"
#include "topicpager.h"

#include <QDialog>
#include <QJsonObject>

namespace Ui {
class TopicSelectorDialog;
}

// Picks a topic for the broadcast's title from the platform's ranked topics (paged as the list is
// scrolled) or from a topic search.
class TopicSelectorDialog : public QDialog, public QENCHandler
{
    Q_OBJECT

public:
    // Uses the API (topic lists) and the user.
    explicit TopicSelectorDialog(const LMRWindowServices &services, QWidget *parent = nullptr);
    ~TopicSelectorDialog() override;

    // Loads the first page and runs; on acceptance topic() is the chosen topic.
    int exec() override;
    // The first page, without running the dialog.
    void loadNextPage();
    QString topic() const { return m_topic; }
    const TopicPager &pager() const { return m_pager; }
    QStringList topics() const;

public slots:
    void didClickedOK();
    void didClickedCancel();
    void didClickedSearch();
    void didItemSelectionChanged();
    void didLiveTopicChanged();
    void didScrollBarValueChanged(int value);
    void finishedGetRankTopics(int result, QJsonObject *resObject);
    void finishedSearchTopics(int result, QJsonObject *resObject);
    void errorGetTopics();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void appendTopics(const QStringList &topics);
    void showNoResult(bool none);

    Ui::TopicSelectorDialog *ui;
    LMRWindowServices m_services;
    TopicPager m_pager;
    QString m_topic;
};
