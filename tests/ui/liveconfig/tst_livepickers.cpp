// The pickers of the live configuration (topic, game, course) and the scheduled live dialog against
// the simulated platform: what they list, how they page, what they hand back and what the platform
// receives when the broadcast is created or started.
#include "airconfigdialog.h"
#include "courseitemview.h"
#include "gameselectordialog.h"
#include "lmralertanswerer.h"
#include "lmrapiservice.h"
#include "lmrplatformsimulator.h"
#include "lmrprivatehome.h"
#include "lmrtestrouting.h"
#include "lmrtestwait.h"
#include "lmrusercontext.h"
#include "lmrwindowtestcontext.h"
#include "preairconfigdialog.h"
#include "topicitemview.h"
#include "topicselectordialog.h"
#include "windowdriver.h"

#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QSettings>
#include <QSignalSpy>
#include <QTextEdit>

namespace {
const QString Member = QStringLiteral("10001");
const QString CreatePath = QStringLiteral("/openapi/live_v2/create_live_video");
const QString RankPath = QStringLiteral("/openapi/topic/get_rank_topics");
const QString SearchPath = QStringLiteral("/openapi/topic/search_topic_tip");
const QString GamesPath = QStringLiteral("/openapi/live_v2/get_game_category_info");
const QString PeriodsPath = QStringLiteral("/openapi/live_v2/member_period_list");
const QString PrevueStartPath = QStringLiteral("/openapi/live_v2/prevue_live_start");
const QString FinishPath = QStringLiteral("/openapi/live_v2/finish_live_video");

// Looks a child up by its objectName through findChild. A misspelled name gives null, so the
// lookup has to match the names used in the dialogs' forms exactly.
template <class T> T *child(QWidget *parent, const char *name)
{
    return parent->findChild<T *>(QLatin1String(name));
}
} // namespace

class TestLivePickers : public QObject
{
    Q_OBJECT

private:
    // Application context shared by every test. The dialogs get their services from it, and its
    // settings and portrait flag decide the output orientation.
    LMRWindowTestContext m_app;
    // Simulated platform, started once in initTestCase and reset before each test. Tests force its
    // replies per path and read back the requests it recorded.
    LMRPlatformSimulator m_sim;
    // Recreated in init and dropped in cleanup, so seen() only lists the alerts raised during the
    // current test.
    QScopedPointer<LMRAlertAnswerer> m_answerer;

    void signIn(const QString &memberId)
    {
        // The token comes from the simulator for this member, so requests signed with it are
        // accepted there.
        const QString token = m_sim.accessToken(memberId);
        // The member id is stored as a number here, while the tests compare it as the string
        // Member in signed parameters.
        LMRUserContext::instance()->setUserInfo(
            QJsonObject{{QStringLiteral("login_member_id"), memberId.toInt()},
                        {QStringLiteral("login_nickname"), QStringLiteral("N")},
                        {QStringLiteral("login_avatar"), QString()},
                        {QStringLiteral("accesstoken"), token}});
        // The same token goes to the API service, keeping the user context and the signed requests
        // in step.
        LMRApiService::instance()->setAccessToken(token);
    }

    // What the settings dialog does when the orientation is chosen: stored, and the output follows.
    void setPortrait(bool portrait)
    {
        m_app.appSettings()->setValue(QStringLiteral("Output/Orientation"), portrait);
        // Synced right away, so code that reads the settings in the same test sees the new
        // orientation.
        m_app.appSettings()->sync();
        // The context flag is set alongside the stored value, so both views of the orientation
        // agree in every test.
        m_app.portrait = portrait;
    }

    // Number of requests the simulator recorded for the path. Tests use it to prove that a page
    // was or was not asked for again.
    int requestCount(const QString &path) const { return m_sim.requests(path).size(); }

    static QListWidget *topicList(TopicSelectorDialog &dialog)
    {
        return child<QListWidget>(&dialog, "listWidget");
    }

    static void scrollToEnd(QListWidget *list)
    {
        // Moving the bar to its maximum is what makes the topic picker ask for its next page, as
        // the paging tests show.
        list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum());
    }

    // Presses Save; true when the dialog was accepted.
    bool saveAndWait(AirConfigDialog &dialog)
    {
        // The slot is called directly rather than by clicking. Acceptance only comes after the
        // create request is answered, hence the wait.
        dialog.didClickedOK();
        const bool accepted = lmrWaitFor([&] { return dialog.result() == QDialog::Accepted; });
        // Alerts are logged so that a save that never gets accepted shows the reason in the test
        // output.
        for (const LMRAlertAnswerer::Seen &seen : m_answerer->seen())
            qWarning("alert: %s / %s", qPrintable(seen.title), qPrintable(seen.message));
        return accepted;
    }

private slots:
    void initTestCase()
    {
        // Any network reply that no test route handles fails the run, so a dialog can't silently
        // reach a real host.
        lmrFailOnUnroutedReplies();
        // The simulator is started once for the whole class; each test only resets it in init.
        QVERIFY(m_sim.start());
        // Both the API host and the web host point at the simulator, so every request the dialogs
        // make lands there.
        LMRApiService::instance()->setBaseHost(m_sim.baseUrl());
        LMRApiService::instance()->setWebHost(m_sim.baseUrl());
    }

    void init()
    {
        // Forced results, forced statuses, broadcasts and recorded requests from the previous test
        // are cleared.
        m_sim.reset();
        signIn(Member);
        // Each test starts in landscape; scheduledBroadcastStarts switches to portrait for one of
        // its rows.
        setPortrait(false);
        m_app.appSettings()->setValue(QStringLiteral("Output/ShareSNS"), 0);
        // A stored live session from an earlier test is removed, so the dialogs start without one.
        m_app.appSettings()->remove(QStringLiteral("LMRGeneral/LiveSession"));
        // The game list is cached across picker instances, so it is emptied here. Otherwise a game
        // test would see games without asking the platform.
        GameSelectorDialog::clearCache();
        // A fresh answerer per test, so its seen() list starts empty.
        m_answerer.reset(new LMRAlertAnswerer);
    }

    void cleanup() { m_answerer.reset(); }

    // Ranked topics come 50 a page; scrolling to the end asks for the next page until a short one.
    void rankedTopicsArePagedByScrolling()
    {
        TopicSelectorDialog dialog(m_app.services(LMRUserContext::instance()));
        dialog.resize(440, 420);
        dialog.show();
        // The first page is requested explicitly; the picker then holds 50 topics from page 1.
        dialog.loadNextPage();
        QVERIFY(lmrWaitFor([&] { return dialog.topics().size() == 50; }));
        // Pages are numbered from 1 and the limit is the page size, 50.
        QCOMPARE(m_sim.lastRequest(RankPath).rawField(QStringLiteral("page")), QStringLiteral("1"));
        QCOMPARE(m_sim.lastRequest(RankPath).rawField(QStringLiteral("limit")), QStringLiteral("50"));
        // A full page of 50 leaves the pager open.
        QVERIFY(!dialog.pager().isEnd());
        QCOMPARE(child<QPushButton>(&dialog, "buttonOK")->text(), QStringLiteral("Confirm"));

        scrollToEnd(topicList(dialog));
        // Page 2 adds rows but returns fewer than 50, which marks the pager as ended.
        QVERIFY(lmrWaitFor([&] { return dialog.topics().size() > 50; }));
        QCOMPARE(requestCount(RankPath), 2);
        QCOMPARE(m_sim.lastRequest(RankPath).rawField(QStringLiteral("page")), QStringLiteral("2"));
        QCOMPARE(m_sim.lastRequest(RankPath).rawField(QStringLiteral("limit")), QStringLiteral("50"));
        QVERIFY(dialog.pager().isEnd());

        // The end is known: scrolling asks nothing more.
        topicList(dialog)->verticalScrollBar()->setValue(0);
        scrollToEnd(topicList(dialog));
        // Waiting 300 ms with nothing arriving is what proves that no third request was made.
        lmrWaitNothingMoreArrives(300);
        QCOMPARE(requestCount(RankPath), 2);
    }

    // A search replaces the ranked list with the matches of one request. Scrolling after it asks
    // for neither more matches nor more ranked topics.
    void searchIsOnePage()
    {
        TopicSelectorDialog dialog(m_app.services(LMRUserContext::instance()));
        dialog.show();
        dialog.loadNextPage();
        QVERIFY(lmrWaitFor([&] { return dialog.topics().size() == 50; }));
        auto *search = child<QPushButton>(&dialog, "buttonSearch");
        // Search stays disabled while the text field is empty; typing enables it.
        QVERIFY(!search->isEnabled());
        child<QLineEdit>(&dialog, "lineEditTopic")->setText(QStringLiteral("music"));
        QVERIFY(search->isEnabled());
        QTest::mouseClick(search, Qt::LeftButton);
        QVERIFY(lmrWaitFor([&] { return requestCount(SearchPath) == 1 && !dialog.pager().isLoading(); }));
        const LMRSimRequest request = m_sim.lastRequest(SearchPath);
        // The typed text is sent as the signed key parameter, and a search starts at page 1.
        QCOMPARE(request.signedParams.value(QStringLiteral("key")), QStringLiteral("music"));
        QCOMPARE(request.rawField(QStringLiteral("page")), QStringLiteral("1"));
        const QStringList found = dialog.topics();
        QVERIFY(!found.isEmpty());
        for (const QString &topic : found)
            QVERIFY(topic.contains(QLatin1String("Music")));
        scrollToEnd(topicList(dialog));
        lmrWaitNothingMoreArrives(300);
        QCOMPARE(requestCount(SearchPath), 1);
        // The ranked count stays at the single initial load, so the search did not fall back to
        // ranked paging.
        QCOMPARE(requestCount(RankPath), 1);
    }

    // Two ways to an empty list: the ranked page comes back empty, or a search finds nothing.
    void emptyListOffersToAdd_data()
    {
        QTest::addColumn<bool>("search");
        QTest::newRow("no ranked topics") << false;
        QTest::newRow("nothing found") << true;
    }

    void emptyListOffersToAdd()
    {
        QFETCH(bool, search);
        // Forces result 1 with an empty list and count 0, so the first ranked page has nothing in
        // it.
        if (!search)
            m_sim.forceResult(RankPath, 1, QString(),
                              QJsonObject{{"list", QJsonArray()}, {"page", 1}, {"limit", 50}, {"count", 0}});
        TopicSelectorDialog dialog(m_app.services(LMRUserContext::instance()));
        dialog.show();
        dialog.loadNextPage();
        // The initial ranked request happens in both rows; only the search row goes on to search.
        QVERIFY(lmrWaitFor([&] { return requestCount(RankPath) == 1 && !dialog.pager().isLoading(); }));
        if (search) {
            child<QLineEdit>(&dialog, "lineEditTopic")->setText(QStringLiteral("Underwater Chess"));
            // The slot is called directly; the search text is already set on the line edit.
            dialog.didClickedSearch();
            QVERIFY(lmrWaitFor([&] { return requestCount(SearchPath) == 1 && !dialog.pager().isLoading(); }));
        }
        auto *noResult = child<QLabel>(&dialog, "labelNoResult");
        // An empty result hides the list and shows the label, and the OK button reads "Add"
        // instead of "Confirm".
        QVERIFY(noResult->isVisible());
        QCOMPARE(noResult->text(), QStringLiteral("No this topic, will you create one?"));
        QVERIFY(!topicList(dialog)->isVisible());
        QCOMPARE(child<QPushButton>(&dialog, "buttonOK")->text(), QStringLiteral("Add"));

        // "Add" needs a selected row, even with a searched text: the alert runs modally inside the
        // click and is answered there; the picker stays open with nothing chosen.
        QTest::mouseClick(child<QPushButton>(&dialog, "buttonOK"), Qt::LeftButton);
        // No wait is needed: the alert was raised and answered before mouseClick returned.
        QCOMPARE(m_answerer->seen().size(), 1);
        QCOMPARE(m_answerer->seen().first().title, QStringLiteral("Tips"));
        QCOMPARE(m_answerer->seen().first().message, QStringLiteral("Please select topic."));
        QVERIFY(dialog.isVisible());
        // The result is still Rejected, its value before any accept.
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QVERIFY(dialog.topic().isEmpty());
    }

    // Topics listed but none selected: "Confirm" asks for one; a selected row is taken.
    void confirmNeedsASelectedTopic()
    {
        TopicSelectorDialog dialog(m_app.services(LMRUserContext::instance()));
        dialog.show();
        dialog.loadNextPage();
        QVERIFY(lmrWaitFor([&] { return dialog.topics().size() == 50 && !dialog.pager().isLoading(); }));
        auto *ok = child<QPushButton>(&dialog, "buttonOK");
        QCOMPARE(ok->text(), QStringLiteral("Confirm"));
        // Clicking with rows listed but none current raises the same alert as the empty list does.
        QTest::mouseClick(ok, Qt::LeftButton);
        QCOMPARE(m_answerer->seen().size(), 1);
        QCOMPARE(m_answerer->seen().first().title, QStringLiteral("Tips"));
        QCOMPARE(m_answerer->seen().first().message, QStringLiteral("Please select topic."));
        QVERIFY(dialog.isVisible());

        topicList(dialog)->setCurrentRow(0);
        QTest::mouseClick(ok, Qt::LeftButton);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        // The count stays at 1: the second click raised no new alert, and the dialog was accepted.
        QCOMPARE(m_answerer->seen().size(), 1);
        QVERIFY(!dialog.topic().isEmpty());
    }

    // Opens the topic picker from the config dialog, selects row 1 in it, and checks that the rows
    // are marked and the topic lands in the title.
    void selectedTopicIsMarkedAndInsertedIntoTheTitle()
    {
        AirConfigDialog config(m_app.services(LMRUserContext::instance()));
        auto *title = child<QTextEdit>(&config, "textEditTitle");
        title->setPlainText(QStringLiteral("Tonight "));
        // The cursor is put at the end, so the topic is inserted after "Tonight ".
        title->moveCursor(QTextCursor::End);
        QStringList styles;
        // The driver runs this lambda on the picker once it opens; handled() counts those runs.
        LMRWindowDriver<TopicSelectorDialog> driver([&styles](TopicSelectorDialog *picker) {
            QVERIFY(lmrWaitFor([picker] { return picker->topics().size() == 50; }));
            QListWidget *list = topicList(*picker);
            list->setCurrentRow(1);
            for (int row = 0; row < 3; ++row) {
                auto *view = qobject_cast<TopicItemView *>(list->itemWidget(list->item(row)));
                styles << child<QLabel>(view, "labelTag")->styleSheet();
                // Only the selected row shows its labelSelected mark.
                QCOMPARE(child<QLabel>(view, "labelSelected")->isVisibleTo(view), row == 1);
            }
            QTest::mouseClick(child<QPushButton>(picker, "buttonOK"), Qt::LeftButton);
        });
        config.show();
        // Clicking the label opens the picker; it has been handled and closed by the time
        // mouseClick returns.
        QTest::mouseClick(child<QLabel>(&config, "labelNewTopic"), Qt::LeftButton);
        QCOMPARE(driver.handled(), 1);
        // Only row 1 gets the selected style; rows 0 and 2 keep the normal one.
        QCOMPARE(styles, (QStringList{QLatin1String(TopicItemView::NormalStyle),
                                      QLatin1String(TopicItemView::SelectedStyle),
                                      QLatin1String(TopicItemView::NormalStyle)}));
        // The simulator's second ranked topic.
        QCOMPARE(title->toPlainText(), QStringLiteral("Tonight #Game Time#"));
    }

    // A game broadcast: the game picked in the picker is what the platform receives.
    void gameBroadcastWithPickedGame()
    {
        AirConfigDialog config(m_app.services(LMRUserContext::instance()));
        config.show();
        // The kind is set to Game before the picker is opened, so Change opens the game picker.
        config.setLiveKind(LiveKind::Game);
        LMRWindowDriver<GameSelectorDialog> driver([](GameSelectorDialog *picker) {
            // The simulator lists four games; row 2 is "Pixel Farm".
            QVERIFY(lmrWaitFor([picker] { return picker->gameCount() == 4; }));
            child<QListWidget>(picker, "listWidget")->setCurrentRow(2);
            QTest::mouseClick(child<QPushButton>(picker, "buttonOK"), Qt::LeftButton);
        });
        QTest::mouseClick(child<QPushButton>(&config, "buttonChange"), Qt::LeftButton);
        QCOMPARE(driver.handled(), 1);
        QCOMPARE(config.selectedGame().value(QStringLiteral("title")).toString(),
                 QStringLiteral("Pixel Farm"));
        // Picking a game raises no alert.
        QVERIFY(m_answerer->seen().isEmpty());
        child<QTextEdit>(&config, "textEditTitle")->setPlainText(QStringLiteral("Farming"));
        QVERIFY(saveAndWait(config));
        const LMRSimRequest create = m_sim.lastRequest(CreatePath);
        // The picked game is sent as cate_id 100 and sub_cate_id 3, with the typed title.
        QCOMPARE(create.signedParams.value(QStringLiteral("cate_id")), QStringLiteral("100"));
        QCOMPARE(create.signedParams.value(QStringLiteral("sub_cate_id")), QStringLiteral("3"));
        QCOMPARE(create.signedParams.value(QStringLiteral("title")), QStringLiteral("Farming"));
        // The live_category field is empty here, while a class broadcast sends 3.
        QCOMPARE(create.rawField(QStringLiteral("live_category")), QString());
        QCOMPARE(create.result, 1);
    }

    void gamePickerNeedsAChoice()
    {
        GameSelectorDialog picker(m_app.services(LMRUserContext::instance()));
        picker.show();
        // Loads the games without the config dialog; the check waits for all four.
        picker.load();
        QVERIFY(lmrWaitFor([&] { return picker.gameCount() == 4; }));
        // OK with no row selected raises the alert, and the dialog is not accepted.
        picker.didClickedOK();
        QCOMPARE(m_answerer->seen().size(), 1);
        QCOMPARE(m_answerer->seen().first().message, QStringLiteral("Please select game."));
        QVERIFY(picker.result() != QDialog::Accepted);
    }

    // The games of a closed picker show in the next one before the platform answers again.
    void gameCacheSurvivesThePicker()
    {
        {
            GameSelectorDialog first(m_app.services(LMRUserContext::instance()));
            first.load();
            QVERIFY(lmrWaitFor([&] { return first.gameCount() == 4; }));
        }
        // The next games request fails with HTTP 500, so anything the second picker shows must
        // come from the cache.
        m_sim.forceHttpStatus(GamesPath, 500);
        GameSelectorDialog second(m_app.services(LMRUserContext::instance()));
        second.load();
        // Checked right after load, without waiting: the cached four games are there at once.
        QCOMPARE(second.gameCount(), 4);
        // The request is still sent, and its 500 reply leaves the four cached games in place.
        QVERIFY(lmrWaitFor([&] { return requestCount(GamesPath) == 2; }));
        lmrWaitNothingMoreArrives(200);
        QCOMPARE(second.gameCount(), 4);

        // Signing out empties it.
        GameSelectorDialog::clearCache();
        m_sim.forceHttpStatus(GamesPath, 500);
        GameSelectorDialog third(m_app.services(LMRUserContext::instance()));
        third.load();
        // With the cache cleared and the request failing, the third picker has nothing to show.
        QCOMPARE(third.gameCount(), 0);
    }

    // A class broadcast: the course picked in the list is what the platform receives.
    void classBroadcastWithPickedCourse()
    {
        AirConfigDialog config(m_app.services(LMRUserContext::instance()));
        // The course_pay permission makes Class the default kind, so the course list shows without
        // setLiveKind.
        config.applyPermissions(QJsonObject{{"course_pay", 1}});
        config.show();
        QCOMPARE(config.liveKind(), LiveKind::Class);
        QVERIFY(child<QWidget>(&config, "frameClassSelector")->isVisible());
        QVERIFY(!child<QWidget>(&config, "frameNormal")->isVisible());
        auto *list = child<QListWidget>(&config, "listWidgetCourseSelector");
        // Waits for the three periods and for the dialog to be enabled again after loading them.
        QVERIFY(lmrWaitFor([&] { return list->count() == 3 && config.isEnabled(); }));
        QCOMPARE(requestCount(PeriodsPath), 1);
        // Each row has the room its two lines need: none runs under the next one.
        for (int row = 0; row < list->count(); ++row) {
            QWidget *view = list->itemWidget(list->item(row));
            // Each row's rectangle is as tall as its item widget, so no row overlaps the next.
            QCOMPARE(list->visualItemRect(list->item(row)).height(), view->height());
        }
        auto *second = qobject_cast<CourseItemView *>(list->itemWidget(list->item(1)));
        QVERIFY(second);
        QVERIFY(!second->isSelected());
        // Picking a row closes the list and copies the course name into both the class field and
        // the title.
        QTest::mouseClick(child<QPushButton>(second, "buttonSelected"), Qt::LeftButton);

        QVERIFY(child<QWidget>(&config, "frameClass")->isVisible());
        QVERIFY(!child<QWidget>(&config, "frameClassSelector")->isVisible());
        QCOMPARE(child<QLineEdit>(&config, "lineEditClass")->text(), QStringLiteral("Guitar Basics: Chords"));
        QCOMPARE(child<QTextEdit>(&config, "textEditTitle")->toPlainText(),
                 QStringLiteral("Guitar Basics: Chords"));

        // "Select" opens the list again with the picked course marked.
        QTest::mouseClick(child<QPushButton>(&config, "buttonClassSelect"), Qt::LeftButton);
        // Reopening the list fetches the periods again; this is the second periods request.
        QVERIFY(lmrWaitFor([&] { return requestCount(PeriodsPath) == 2 && config.isEnabled(); }));
        QVERIFY(lmrWaitFor([&] { return list->count() == 3; }));
        QVERIFY(qobject_cast<CourseItemView *>(list->itemWidget(list->item(1)))->isSelected());
        QVERIFY(!qobject_cast<CourseItemView *>(list->itemWidget(list->item(0)))->isSelected());
        // Picking the already-picked row again returns to the class frame and keeps the same
        // course.
        config.didClickedSelectedButtonOnCItemView(
            qobject_cast<CourseItemView *>(list->itemWidget(list->item(1))));
        QVERIFY(child<QWidget>(&config, "frameClass")->isVisible());

        QVERIFY(saveAndWait(config));
        const LMRSimRequest create = m_sim.lastRequest(CreatePath);
        // A class broadcast sends live_category 3, plus the course, the period and its price.
        QCOMPARE(create.rawField(QStringLiteral("live_category")), QStringLiteral("3"));
        QCOMPARE(create.signedParams.value(QStringLiteral("course_id")), QStringLiteral("502"));
        QCOMPARE(create.signedParams.value(QStringLiteral("period_id")), QStringLiteral("9002"));
        QCOMPARE(create.signedParams.value(QStringLiteral("price")), QStringLiteral("60"));
        // The cover is the period's image URL, served from the simulator's static path.
        QCOMPARE(create.signedParams.value(QStringLiteral("cover")),
                 m_sim.baseUrl() + QStringLiteral("/static/course/9002.png"));
        QCOMPARE(create.result, 1);
    }

    void noCourses()
    {
        // The periods request returns result 1 with an empty list.
        m_sim.forceResult(PeriodsPath, 1, QString(), QJsonObject{{"list", QJsonArray()}});
        AirConfigDialog config(m_app.services(LMRUserContext::instance()));
        config.applyPermissions(QJsonObject{{"course_pay", 1}});
        config.show();
        config.setLiveKind(LiveKind::Class);
        QVERIFY(lmrWaitFor([&] { return requestCount(PeriodsPath) == 1 && config.isEnabled(); }));
        // With no courses, the tips line says so, and Save only changes the tips line.
        QCOMPARE(config.tipsText(), QStringLiteral("No course found."));
        config.didClickedOK();
        QCOMPARE(config.tipsText(), QStringLiteral("Please select course."));
        // No create request was made: the missing course stopped the save before the platform was
        // asked.
        QCOMPARE(requestCount(CreatePath), 0);
    }

    // The subscriber label shows the count followed by a fixed suffix. The second tag label is
    // visible only when there is a second category.
    void scheduledDialogShowsTheBroadcast_data()
    {
        QTest::addColumn<QJsonArray>("categories");
        QTest::addColumn<int>("subscribers");
        QTest::addColumn<bool>("secondTag");
        QTest::addColumn<QString>("subscribed");
        QTest::newRow("one category, nobody subscribed")
            << QJsonArray{QJsonObject{{"name", "Music"}}} << 0 << false << QStringLiteral("0人已订阅");
        QTest::newRow("two categories")
            << QJsonArray{QJsonObject{{"name", "Music"}}, QJsonObject{{"name", "Chat"}}} << 26 << true
            << QStringLiteral("26人已订阅");
    }

    void scheduledDialogShowsTheBroadcast()
    {
        QFETCH(QJsonArray, categories);
        QFETCH(int, subscribers);
        QFETCH(bool, secondTag);
        QFETCH(QString, subscribed);
        // Starts ten minutes ahead. The date label is this time in minutes, followed by " live".
        const QDateTime start = QDateTime::currentDateTime().addSecs(600);
        PreAirConfigDialog dialog(m_app.services(LMRUserContext::instance()));
        // setPrevue fills the widgets directly; the dialog is never shown in this test.
        dialog.setPrevue(QJsonObject{{"scid", "P1"},
                                     {"title", "Evening show"},
                                     {"subscribe_num", subscribers},
                                     {"live_start_time", start.toSecsSinceEpoch()},
                                     {"category_list", categories}});
        QCOMPARE(child<QTextEdit>(&dialog, "textEditTitle")->toPlainText(), QStringLiteral("Evening show"));
        QCOMPARE(child<QLabel>(&dialog, "labelSubscribe")->text(), subscribed);
        QCOMPARE(child<QLabel>(&dialog, "labelTag1")->text(), QStringLiteral("Music"));
        // The first tag is always shown here; both rows give at least one category.
        QVERIFY(!child<QLabel>(&dialog, "labelTag1")->isHidden());
        QCOMPARE(!child<QLabel>(&dialog, "labelTag2")->isHidden(), secondTag);
        QCOMPARE(child<QLabel>(&dialog, "labelDate")->text(),
                 start.toString(QStringLiteral("yyyy-MM-dd hh:mm")) + QStringLiteral(" live"));
    }

    void scheduledBroadcastStarts_data()
    {
        QTest::addColumn<bool>("portrait");
        QTest::newRow("landscape") << false;
        QTest::newRow("portrait") << true;
    }

    void scheduledBroadcastStarts()
    {
        QFETCH(bool, portrait);
        setPortrait(portrait);
        // Scheduled 300 seconds ahead, under the signed-in member.
        const QString scid = m_sim.addScheduledBroadcast(Member, QDateTime::currentSecsSinceEpoch() + 300,
                                                         QStringLiteral("Planned"));
        PreAirConfigDialog dialog(m_app.services(LMRUserContext::instance()));
        dialog.setPrevue(QJsonObject{{"scid", scid}, {"title", "Planned"}});
        // The title is shown, not sent.
        child<QTextEdit>(&dialog, "textEditTitle")->setPlainText(QStringLiteral("Changed"));
        dialog.show();
        // Starting from the dialog sends scid, memberid and the output width and height, and no
        // title.
        dialog.didClickedOK();
        QVERIFY(lmrWaitFor([&] { return dialog.result() == QDialog::Accepted; }));
        const LMRSimRequest start = m_sim.lastRequest(PrevueStartPath);
        // Each data row compares the sent width and height with the output size for its
        // orientation.
        const QSize size = m_app.outputResolution();
        QCOMPARE(start.signedParams.value(QStringLiteral("scid")), scid);
        QCOMPARE(start.signedParams.value(QStringLiteral("memberid")), Member);
        QCOMPARE(start.signedParams.value(QStringLiteral("width")), QString::number(size.width()));
        QCOMPARE(start.signedParams.value(QStringLiteral("height")), QString::number(size.height()));
        QVERIFY(!start.signedParams.contains(QStringLiteral("title")));
        // The dialog hands back the started broadcast with the same scid and a push URL.
        QCOMPARE(dialog.broadcast().scid, scid);
        QVERIFY(!dialog.broadcast().pushUrl.isEmpty());
        // Read from the simulator's own record, so this shows the start reached the platform.
        QCOMPARE(m_sim.broadcast(scid).value(QStringLiteral("status")).toInt(), 10);
    }

    void scheduledStartRefusedWhileLiving()
    {
        // A running broadcast already exists for the member, so the first start attempt is
        // refused.
        const QString running = m_sim.addLivingBroadcast(Member);
        const QString scid = m_sim.addScheduledBroadcast(Member, QDateTime::currentSecsSinceEpoch() + 300);
        PreAirConfigDialog dialog(m_app.services(LMRUserContext::instance()));
        QSignalSpy finished(&dialog, &PreAirConfigDialog::finishedRunningLive);
        dialog.setPrevue(QJsonObject{{"scid", scid}});
        dialog.show();
        dialog.didClickedOK();
        // Here the alert follows a platform reply, so it is waited for instead of being seen
        // inside the call.
        QVERIFY(m_answerer->waitForAlert());
        QCOMPARE(m_answerer->seen().first().title, QStringLiteral("Tips"));
        QCOMPARE(m_answerer->seen().first().message,
                 QStringLiteral("Current account is living, do you want to stop it?"));
        // The running broadcast is finished: its scid is sent to the finish path and the signal
        // fires once. The dialog stays open.
        QVERIFY(lmrWaitFor([&] { return finished.size() == 1; }));
        QCOMPARE(m_sim.lastRequest(FinishPath).signedParams.value(QStringLiteral("scid")), running);
        QVERIFY(dialog.isVisible());
        // Started on the second try.
        dialog.didClickedOK();
        QVERIFY(lmrWaitFor([&] { return dialog.result() == QDialog::Accepted; }));
        // The dialog records that it finished a running broadcast before this start.
        QVERIFY(dialog.finishedRunningBroadcast());
        QCOMPARE(dialog.broadcast().scid, scid);
    }
};

// Expands to the test's main function for this class.
LMR_WINDOW_TEST_MAIN(TestLivePickers)

#include "tst_livepickers.moc"
