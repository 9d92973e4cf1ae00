// Widget-free rules of the live configuration: checks, cover crop, create parameters, replies, tabs,
// topic paging, the game cache, the scheduled broadcast and the custom push form.
#include "advancedpushform.h"
#include "coverimage.h"
#include "createlivereply.h"
#include "gamecache.h"
#include "liveconfigvalidator.h"
#include "livecreateparams.h"
#include "livetabs.h"
#include "prevueinfo.h"
#include "topicpager.h"

#include <QJsonArray>
#include <QPainter>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

// Registers LiveKind and LiveConfigCheck::Display with the meta-type system so that
// QTest::addColumn and QFETCH can carry them as data-table cells; rows of these types would not
// compile without the declarations.
Q_DECLARE_METATYPE(LiveKind)
Q_DECLARE_METATYPE(LiveConfigCheck::Display)

using Params = QMap<QString, QString>;

// QtTest runs each private slot as a test. A slot with a matching _data slot runs once per row,
// and QFETCH reads that row's columns by name and type.
class TestLiveConfigLogic : public QObject
{
    Q_OBJECT

private:
    // Builds a minimal game object with id 7 and a title. The push_action key is added only when
    // the argument is not Undefined. QJsonValue::Undefined therefore models a reply without the
    // key, while a default QJsonValue() stores an explicit null.
    static QJsonObject game(const QJsonValue &pushAction)
    {
        QJsonObject g{{QStringLiteral("id"), 7}, {QStringLiteral("title"), QStringLiteral("Go")}};
        if (!pushAction.isUndefined())
            g.insert(QStringLiteral("push_action"), pushAction);
        return g;
    }

private slots:
    // Each row gives one form and the check the validator must return. The paired "before title"
    // rows show the order of the checks: the coin and game checks win over a missing title.
    void validation_data()
    {
        QTest::addColumn<LiveKind>("kind");
        QTest::addColumn<QString>("coins");
        QTest::addColumn<bool>("course");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("hasGame");
        QTest::addColumn<QJsonObject>("game");
        QTest::addColumn<bool>("portrait");
        QTest::addColumn<QString>("title");
        QTest::addColumn<LiveConfigCheck::Display>("display");
        QTest::addColumn<QString>("message");

        // t is a valid title for rows that test other fields, and none is the empty game object
        // used when no game matters.
        const QString t = QStringLiteral("My live");
        const QJsonObject none;
        using D = LiveConfigCheck;
        QTest::newRow("normal with title")
            << LiveKind::Normal << "" << false << "" << false << none << false << t << D::Passed << "";
        QTest::newRow("normal without title") << LiveKind::Normal << "" << false << "" << false << none
                                              << false << "" << D::Tips << "Please input title!";
        // A title made only of spaces and a newline is refused like an empty one, so blank text
        // does not count as a title.
        QTest::newRow("blank title") << LiveKind::Normal << "" << false << "" << false << none << false
                                     << "  \n " << D::Tips << "Please input title!";
        // For Paid, 25 fails and 30 passes. The later row shows that 0 also passes, so zero is
        // accepted as a multiple of 10.
        QTest::newRow("paid 25 coins") << LiveKind::Paid << "25" << false << "" << false << none << false << t
                                       << D::Tips << "Please enter a multiples of 10.";
        QTest::newRow("paid 30 coins")
            << LiveKind::Paid << "30" << false << "" << false << none << false << t << D::Passed << "";
        QTest::newRow("paid 0 coins")
            << LiveKind::Paid << "0" << false << "" << false << none << false << t << D::Passed << "";
        // Empty coin text is refused, but "abc" in the next row passes. Non-numeric text is
        // therefore not refused the way an empty field is.
        QTest::newRow("paid empty") << LiveKind::Paid << "" << false << "" << false << none << false << t
                                    << D::Tips << "Please enter a multiples of 10.";
        QTest::newRow("paid text counts as 0")
            << LiveKind::Paid << "abc" << false << "" << false << none << false << t << D::Passed << "";
        // Both coins and title are wrong here, and only the coin message appears. This proves the
        // Paid check runs first.
        QTest::newRow("paid checked before title")
            << LiveKind::Paid << "25" << false << "" << false << none << false << "" << D::Tips
            << "Please enter a multiples of 10.";
        // The value 25 would fail for Paid, yet Normal passes, so the coin field is read only for
        // the Paid kind.
        QTest::newRow("coins ignored outside paid")
            << LiveKind::Normal << "25" << false << "" << false << none << false << t << D::Passed << "";
        QTest::newRow("class without course") << LiveKind::Class << "" << false << "" << false << none
                                              << false << t << D::Tips << "Please select course.";
        QTest::newRow("class with course")
            << LiveKind::Class << "" << true << "" << false << none << false << t << D::Passed << "";
        // These rows bracket the password length. With 4 and 12 characters the form reaches the
        // Alert that the function is unavailable, while 3, 13 and an empty password all get the
        // digits tip instead.
        QTest::newRow("private 4 digits") << LiveKind::Private << "" << false << "1234" << false << none
                                          << false << t << D::Alert << "The function is not available.";
        QTest::newRow("private 12 chars")
            << LiveKind::Private << "" << false << "123456789012" << false << none << false << t << D::Alert
            << "The function is not available.";
        QTest::newRow("private 3 digits") << LiveKind::Private << "" << false << "123" << false << none
                                          << false << t << D::Tips << "Please input 4 digits.";
        QTest::newRow("private 13 chars") << LiveKind::Private << "" << false << "1234567890123" << false
                                          << none << false << t << D::Tips << "Please input 4 digits.";
        QTest::newRow("private empty") << LiveKind::Private << "" << false << "" << false << none << false
                                       << t << D::Tips << "Please input 4 digits.";
        QTest::newRow("game not chosen") << LiveKind::Game << "" << false << "" << false << none << false << t
                                         << D::Tips << "Please select game.";
        // A push_action of 1, as text or as a number, makes a game landscape-only. Only the
        // portrait form is refused, and the refusal is an Alert rather than a tip.
        QTest::newRow("landscape-only game as text, portrait")
            << LiveKind::Game << "" << false << "" << true << game(QStringLiteral("1")) << true << t
            << D::Alert << "Current game is landscape only, please switch live mode in setting.";
        QTest::newRow("landscape-only game as number, portrait")
            << LiveKind::Game << "" << false << "" << true << game(1) << true << t << D::Alert
            << "Current game is landscape only, please switch live mode in setting.";
        QTest::newRow("landscape-only game, landscape")
            << LiveKind::Game << "" << false << "" << true << game(QStringLiteral("1")) << false << t
            << D::Passed << "";
        // A push_action of 0, or no push_action at all, places no orientation limit on a game in
        // portrait mode.
        QTest::newRow("any-way game, portrait") << LiveKind::Game << "" << false << "" << true
                                                << game(QStringLiteral("0")) << true << t << D::Passed << "";
        QTest::newRow("game without push_action, portrait")
            << LiveKind::Game << "" << false << "" << true << game(QJsonValue::Undefined) << true << t
            << D::Passed << "";
        // No game is chosen and no title is given; the game message wins, so the game check
        // precedes the title check.
        QTest::newRow("game checked before title") << LiveKind::Game << "" << false << "" << false << none
                                                   << false << "" << D::Tips << "Please select game.";
    }

    // Copies one row into a LiveConfigForm and runs the static validator. The message is compared
    // as Latin-1 text, so check.message holds narrow character data rather than a QString.
    void validation()
    {
        QFETCH(LiveKind, kind);
        QFETCH(QString, coins);
        QFETCH(bool, course);
        QFETCH(QString, password);
        QFETCH(bool, hasGame);
        QFETCH(QJsonObject, game);
        QFETCH(bool, portrait);
        QFETCH(QString, title);
        QFETCH(LiveConfigCheck::Display, display);
        QFETCH(QString, message);

        LiveConfigForm form;
        form.kind = kind;
        form.coins = coins;
        form.courseSelected = course;
        form.password = password;
        form.gameSelected = hasGame;
        form.game = game;
        form.portrait = portrait;
        form.title = title;
        const LiveConfigCheck check = LiveConfigValidator::validate(form);
        QCOMPARE(check.display, display);
        QCOMPARE(QString::fromLatin1(check.message), message);
        // Only Alert results are expected to carry the "Tips" dialog title. Tips and Passed rows
        // leave alertTitle unchecked.
        if (display == LiveConfigCheck::Alert)
            QCOMPARE(QString::fromLatin1(check.alertTitle), QStringLiteral("Tips"));
    }

    // gamePushAction turns push_action into an int. A number or decimal text gives its value,
    // while an absent key, an explicit null or non-numeric text all give -1.
    void pushAction_data()
    {
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<int>("expected");
        QTest::newRow("number") << QJsonValue(1) << 1;
        QTest::newRow("decimal text") << QJsonValue(QStringLiteral("1")) << 1;
        QTest::newRow("zero text") << QJsonValue(QStringLiteral("0")) << 0;
        QTest::newRow("absent") << QJsonValue(QJsonValue::Undefined) << -1;
        QTest::newRow("not a number") << QJsonValue(QStringLiteral("landscape")) << -1;
        QTest::newRow("null") << QJsonValue() << -1;
    }

    void pushAction()
    {
        QFETCH(QJsonValue, value);
        QFETCH(int, expected);
        // game(value) inserts the key unless value is Undefined, so the "absent" row really has no
        // push_action and the "null" row holds a null.
        QCOMPARE(LiveConfigValidator::gamePushAction(game(value)), expected);
    }

    // The sizes cover a wide picture, a tall one, one smaller than the output in both edges, and
    // one already square.
    void coverCrop_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("1920x1080") << QSize(1920, 1080);
        QTest::newRow("1080x1920") << QSize(1080, 1920);
        QTest::newRow("small 300x200") << QSize(300, 200);
        QTest::newRow("square") << QSize(800, 800);
    }

    void coverCrop()
    {
        // The centred square of the picture is green, the rest red: the crop must be green only.
        QFETCH(QSize, size);
        QImage picture(size, QImage::Format_RGB32);
        picture.fill(Qt::red);
        // side is the shorter edge. For 1920x1080, side is 1080 and the green square starts at x =
        // (1920 - 1080) / 2 = 420, y = 0. For 1080x1920 it starts at x = 0, y = 420.
        const int side = qMin(size.width(), size.height());
        // The temporary QPainter is destroyed at the end of this full expression, so painting has
        // finished before crop reads the image.
        QPainter(&picture).fillRect(QRect((size.width() - side) / 2, (size.height() - side) / 2, side, side),
                                    Qt::green);

        // The cover is always 600x600. For 300x200 the 200-pixel centre square must be scaled up
        // threefold to reach that size.
        const QImage cover = CoverImage::crop(picture);
        QCOMPARE(cover.size(), QSize(600, 600));
        // Samples points one pixel inside each corner and at the centre. Any red here means the
        // crop reached outside the centred square or did not keep a square aspect.
        for (const QPoint &p :
             {QPoint(1, 1), QPoint(598, 1), QPoint(1, 598), QPoint(598, 598), QPoint(300, 300)})
            QCOMPARE(cover.pixelColor(p), QColor(Qt::green));
    }

    // A null input gives a null image, not a blank 600x600 one, so callers can test isNull() to
    // see that there is no cover.
    void coverOfNothingIsNothing() { QVERIFY(CoverImage::crop(QImage()).isNull()); }

    // Every kind shares the address, title and memberid keys. Width and height appear only in
    // landscape rows, and cover appears only when a URL is given.
    void createParams_data()
    {
        QTest::addColumn<LiveKind>("kind");
        QTest::addColumn<bool>("portrait");
        QTest::addColumn<QString>("cover");
        QTest::addColumn<Params>("expected");

        // The ampersand in the title is expected unchanged, so build() returns raw values and
        // leaves any encoding to whoever sends them.
        const Params base{{"address", ""}, {"title", "Hello & welcome"}, {"memberid", "10001"}};
        // Copies base and lays the extra keys over it. QMap::insert replaces a key that already
        // exists, so a row could also override a base value.
        auto with = [&base](const Params &extra) {
            Params p = base;
            for (auto it = extra.cbegin(); it != extra.cend(); ++it)
                p.insert(it.key(), it.value());
            return p;
        };
        // A landscape Normal broadcast sends category 1, price 0, and width and height taken from
        // outputSize, here 1280 and 720.
        QTest::newRow("normal landscape")
            << LiveKind::Normal << false << ""
            << with({{"live_category", "1"}, {"price", "0"}, {"width", "1280"}, {"height", "720"}});
        // In portrait no width or height is sent, and the cover URL is passed through as given.
        QTest::newRow("normal portrait, cover")
            << LiveKind::Normal << true << "http://h/c.jpg"
            << with({{"live_category", "1"}, {"price", "0"}, {"cover", "http://h/c.jpg"}});
        // Paid sends category 2 and copies the coin text "abc" as price, with no check or
        // conversion. Checking is left to the validator.
        QTest::newRow("paid sends coins as typed")
            << LiveKind::Paid << true << "" << with({{"live_category", "2"}, {"price", "abc"}});
        // Class reads the course object. The number 12 becomes "12", the string "p7" is kept, and
        // the price 90.0 becomes "90" with no decimal part.
        QTest::newRow("class")
            << LiveKind::Class << true << ""
            << with({{"live_category", "3"}, {"course_id", "12"}, {"period_id", "p7"}, {"price", "90"}});
        // Game sends neither live_category nor price. Instead it sends cate_id 100 and sub_cate_id
        // from the game's id 7, plus the landscape size.
        QTest::newRow("game")
            << LiveKind::Game << false << ""
            << with({{"cate_id", "100"}, {"sub_cate_id", "7"}, {"width", "1280"}, {"height", "720"}});
    }

    // Every kind-specific field is filled for every row. Since QCOMPARE checks the whole map, an
    // unused field leaking into another kind's parameters would fail the row.
    void createParams()
    {
        QFETCH(LiveKind, kind);
        QFETCH(bool, portrait);
        QFETCH(QString, cover);
        QFETCH(Params, expected);

        LiveCreateInput input;
        input.kind = kind;
        input.title = QStringLiteral("Hello & welcome");
        input.memberId = QStringLiteral("10001");
        input.coverUrl = cover;
        input.portrait = portrait;
        // outputSize follows the orientation: 720x1280 in portrait and 1280x720 in landscape.
        input.outputSize = portrait ? QSize(720, 1280) : QSize(1280, 720);
        input.coins = QStringLiteral("abc");
        input.course = QJsonObject{{QStringLiteral("course_id"), 12},
                                   {QStringLiteral("period_id"), QStringLiteral("p7")},
                                   {QStringLiteral("price"), 90.0}};
        input.game = QJsonObject{{QStringLiteral("id"), 7}};
        QCOMPARE(LiveCreateParams::build(input), expected);
    }

    // topicText wraps the topic in one # at each end. An existing leading or trailing # is not
    // doubled, and inner # characters are kept.
    void topicText_data()
    {
        QTest::addColumn<QString>("topic");
        QTest::addColumn<QString>("expected");
        QTest::newRow("plain") << "news"
                               << "#news#";
        QTest::newRow("leading #") << "#news"
                                   << "#news#";
        QTest::newRow("trailing #") << "news#"
                                    << "#news#";
        QTest::newRow("both") << "#news#"
                              << "#news#";
        QTest::newRow("inner #") << "a#b"
                                 << "#a#b#";
    }

    void topicText()
    {
        QFETCH(QString, topic);
        QFETCH(QString, expected);
        QCOMPARE(LiveCreateParams::topicText(topic), expected);
    }

    // Ids and sizes from replies, as the request writes them; a number beyond 64 bits was an undefined
    // conversion.
    void valueText_data()
    {
        // Text passes through as it is. The number 4294967396 lies above the 32-bit range and must
        // print as a plain integer, without a decimal point or an exponent.
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<QString>("expected");
        QTest::newRow("text") << QJsonValue(QStringLiteral("123")) << "123";
        QTest::newRow("number") << QJsonValue(4294967396.0) << "4294967396";
        QTest::newRow("beyond 64 bits") << QJsonValue(1e300) << "";
        QTest::newRow("not a number or text") << QJsonValue(true) << "";
    }

    void valueText()
    {
        QFETCH(QJsonValue, value);
        QFETCH(QString, expected);
        QCOMPARE(LiveCreateParams::valueText(value), expected);
    }

    // classify maps the create reply's result code: 505 to NotVerified, 501 with data.scid to
    // AlreadyLiving with a cancel offer, 501 without an id to Other, -1 to Failed, and anything
    // else to Other.
    void createFailures_data()
    {
        QTest::addColumn<int>("result");
        QTest::addColumn<QJsonObject>("reply");
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("cancel");
        QTest::addColumn<QString>("scid");
        // The running broadcast's id sits under data.scid, so a 501 reply without that object
        // cannot name what to cancel.
        const QJsonObject living{
            {QStringLiteral("result"), 501},
            {QStringLiteral("data"), QJsonObject{{QStringLiteral("scid"), QStringLiteral("SC9")}}}};
        // A numeric scid of 42 must come back as the text "42", the same as a text id.
        const QJsonObject livingNumeric{{QStringLiteral("result"), 501},
                                        {QStringLiteral("data"), QJsonObject{{QStringLiteral("scid"), 42}}}};
        QTest::newRow("505") << 505 << QJsonObject() << int(CreateLiveFailure::NotVerified) << false << "";
        QTest::newRow("501") << 501 << living << int(CreateLiveFailure::AlreadyLiving) << true << "SC9";
        QTest::newRow("501 numeric id")
            << 501 << livingNumeric << int(CreateLiveFailure::AlreadyLiving) << true << "42";
        QTest::newRow("501 without id")
            << 501 << QJsonObject() << int(CreateLiveFailure::Other) << false << "";
        QTest::newRow("-1") << -1 << QJsonObject() << int(CreateLiveFailure::Failed) << false << "";
        QTest::newRow("302") << 302 << QJsonObject() << int(CreateLiveFailure::Other) << false << "";
    }

    void createFailures()
    {
        QFETCH(int, result);
        QFETCH(QJsonObject, reply);
        QFETCH(int, kind);
        QFETCH(bool, cancel);
        QFETCH(QString, scid);
        // classify is static and uses only the result code and the reply body, so no network state
        // is needed to test it.
        const CreateLiveFailure failure = CreateLiveFailure::classify(result, reply);
        QCOMPARE(int(failure.kind), kind);
        QCOMPARE(failure.offerCancel, cancel);
        QCOMPARE(failure.runningScid, scid);
    }

    // Normal and Game always come first. Paid is added for single_pay, Class for course_pay and
    // Private for secret, in that order. A flag given as 1 or "1" enables its tab, and 0 leaves it
    // out.
    void tabs_data()
    {
        QTest::addColumn<QJsonObject>("permissions");
        QTest::addColumn<QList<int>>("kinds");
        QTest::addColumn<int>("initial");
        // The kinds are cast to int so the column can use QList<int>, which needs no extra
        // meta-type declaration.
        const int N = int(LiveKind::Normal), G = int(LiveKind::Game), P = int(LiveKind::Paid),
                  C = int(LiveKind::Class), S = int(LiveKind::Private);
        QTest::newRow("none") << QJsonObject() << QList<int>{N, G} << N;
        QTest::newRow("paid") << QJsonObject{{"single_pay", 1}} << QList<int>{N, G, P} << N;
        QTest::newRow("course only") << QJsonObject{{"course_pay", 1}} << QList<int>{N, G, C} << C;
        QTest::newRow("course as text") << QJsonObject{{"course_pay", "1"}} << QList<int>{N, G, C} << C;
        // With every permission granted the dialog still opens on Class, not on the last tab
        // added.
        QTest::newRow("all") << QJsonObject{{"single_pay", 1}, {"course_pay", 1}, {"secret", 1}}
                             << QList<int>{N, G, P, C, S} << C;
        QTest::newRow("all refused") << QJsonObject{{"single_pay", 0}, {"course_pay", 0}, {"secret", 0}}
                                     << QList<int>{N, G} << N;
        QTest::newRow("secret only") << QJsonObject{{"secret", 1}} << QList<int>{N, G, S} << N;
    }

    // Tabs keep their order; the dialog opens on Class for an account that may give class broadcasts,
    // on Normal otherwise.
    void tabs()
    {
        QFETCH(QJsonObject, permissions);
        QFETCH(QList<int>, kinds);
        QFETCH(int, initial);
        QList<int> visible;
        // The visible kinds are converted to ints so they can be compared with the row's
        // QList<int>.
        for (LiveKind kind : LiveTabs::visibleKinds(permissions))
            visible.append(int(kind));
        QCOMPARE(visible, kinds);
        QCOMPARE(int(LiveTabs::initialKind(permissions)), initial);
    }

    // The rows show that the end is reached when the list is shorter than the limit. An empty list
    // counts as the end even when count still says 50.
    void rankedTopicsPage_data()
    {
        QTest::addColumn<int>("limit");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("items");
        QTest::addColumn<bool>("end");
        QTest::newRow("full page") << 50 << 50 << 50 << false;
        QTest::newRow("short page") << 50 << 20 << 20 << true;
        // These are the same numbers as "full page". The test body sends count as text for this
        // tag, to check that text is read like a number.
        QTest::newRow("count as text") << 50 << 50 << 50 << false;
        QTest::newRow("empty page") << 50 << 50 << 0 << true;
    }

    void rankedTopicsPage()
    {
        QFETCH(int, limit);
        QFETCH(int, count);
        QFETCH(int, items);
        QFETCH(bool, end);
        // A new pager asks for the ranked topics first, starting at page 1 with a limit of 50.
        TopicPager pager;
        TopicPager::Request request;
        QVERIFY(pager.next(&request));
        QCOMPARE(request.page, 1);
        QCOMPARE(request.limit, 50);
        QVERIFY(!request.search);
        // One request at a time.
        TopicPager::Request second;
        QVERIFY(!pager.next(&second));

        QJsonArray list;
        for (int i = 0; i < items; ++i)
            list.append(QJsonObject{{"topic_name", QStringLiteral("T%1").arg(i)}});
        // currentDataTag() selects the text form of count only for the "count as text" row. Every
        // other row sends a number.
        const QJsonValue countValue =
            QString::fromLatin1(QTest::currentDataTag()) == QLatin1String("count as text")
                ? QJsonValue(QString::number(count))
                : QJsonValue(count);
        // Result 1 is treated as success, and the reply wraps list, page, limit and count under
        // data.
        const TopicPager::Page page = pager.takeRankPage(
            1,
            QJsonObject{
                {"data", QJsonObject{{"list", list}, {"page", 1}, {"limit", limit}, {"count", countValue}}}});
        QVERIFY(page.accepted);
        QCOMPARE(page.topics.size(), items);
        if (items > 0)
            QCOMPARE(page.topics.first(), QStringLiteral("T0"));
        // pageIndex stays at the page just taken. Once the last page is known, next() issues no
        // further request, and otherwise it asks for page 2 with the same limit.
        QCOMPARE(pager.isEnd(), end);
        QCOMPARE(pager.pageIndex(), 1);
        QCOMPARE(pager.next(&request), !end);
        if (!end) {
            QCOMPARE(request.page, 2);
            QCOMPARE(request.limit, 50);
        }
    }

    // A failed reply (result 302) is not accepted, and the pager releases its pending request.
    // Without that, the same page 1 could never be requested again.
    void refusedTopicsPageCanBeAskedAgain()
    {
        TopicPager pager;
        TopicPager::Request request;
        QVERIFY(pager.next(&request));
        QVERIFY(!pager.takeRankPage(302, QJsonObject()).accepted);
        QVERIFY(pager.next(&request));
        QCOMPARE(request.page, 1);
    }

    // After a ranked page, restarting with a key switches to search mode from page 1. The search
    // reply names each topic under "topic" rather than "topic_name", and a single search page ends
    // the list.
    void searchIsOnePage()
    {
        TopicPager pager;
        TopicPager::Request request;
        QVERIFY(pager.next(&request));
        pager.takeRankPage(
            1, QJsonObject{{"data", QJsonObject{{"list", QJsonArray{QJsonObject{{"topic_name", "a"}}}},
                                                {"page", 1},
                                                {"limit", 50},
                                                {"count", 50}}}});
        // restart() drops the ranked paging state, so the next request is page 1 again, not page
        // 2.
        pager.restart(QStringLiteral("mus"));
        QVERIFY(pager.next(&request));
        QVERIFY(request.search);
        QCOMPARE(request.key, QStringLiteral("mus"));
        QCOMPARE(request.page, 1);
        QCOMPARE(request.limit, 50);
        const TopicPager::Page page = pager.takeSearchPage(
            1, QJsonObject{{"data", QJsonObject{{"list", QJsonArray{QJsonObject{{"topic", "Music"}}}}}}});
        QCOMPARE(page.topics, QStringList{QStringLiteral("Music")});
        QVERIFY(pager.isEnd());
        QVERIFY(!pager.next(&request));
        // An empty search text goes back to the ranked topics.
        pager.restart(QString());
        QVERIFY(pager.next(&request));
        QVERIFY(!request.search);
        QCOMPARE(request.page, 1);
    }

    // nearEnd is true when the scroll value is within 9 of the maximum. For example, 500 - 491 = 9
    // is near, while 500 - 490 = 10 is not.
    void nearEnd_data()
    {
        QTest::addColumn<int>("maximum");
        QTest::addColumn<int>("value");
        QTest::addColumn<bool>("near");
        QTest::newRow("at the end") << 500 << 500 << true;
        QTest::newRow("9 before") << 500 << 491 << true;
        QTest::newRow("10 before") << 500 << 490 << false;
        QTest::newRow("top") << 500 << 0 << false;
    }

    void nearEnd()
    {
        QFETCH(int, maximum);
        QFETCH(int, value);
        QFETCH(bool, near);
        QCOMPARE(TopicPager::nearEnd(maximum, value), near);
    }

    // GameCache is static shared state, so it is cleared first to keep this test independent of
    // earlier ones. Ids are stored as given, and the "2" stays text.
    void gameCache()
    {
        GameCache::clear();
        // replace() accepts a JSON array and returns true; the object passed later is refused and
        // returns false.
        QVERIFY(GameCache::replace(QJsonArray{QJsonObject{{"id", 1}}, QJsonObject{{"id", "2"}}}));
        QCOMPARE(GameCache::games().size(), 2);
        QCOMPARE(GameCache::games().at(1).value("id").toString(), QStringLiteral("2"));
        // A malformed answer keeps what is known.
        QVERIFY(!GameCache::replace(QJsonObject{{"id", 3}}));
        QCOMPARE(GameCache::games().size(), 2);
        GameCache::clear();
        QVERIFY(GameCache::games().isEmpty());
    }

    // Only the first two category names become tags. The subscribe text is the count followed by a
    // fixed suffix. A numeric scid such as 77 becomes text, and an empty object gives no tags, a
    // count of 0 and an empty scid.
    void prevueInfo_data()
    {
        QTest::addColumn<QJsonObject>("info");
        QTest::addColumn<QStringList>("tags");
        QTest::addColumn<QString>("subscribed");
        QTest::addColumn<QString>("scid");
        const QJsonObject music{{"name", "Music"}};
        const QJsonObject chat{{"name", "Chat"}};
        const QJsonObject third{{"name", "Third"}};
        QTest::newRow("one category")
            << QJsonObject{{"scid", "P1"}, {"category_list", QJsonArray{music}}, {"subscribe_num", 0}}
            << QStringList{"Music"} << "0人已订阅"
            << "P1";
        QTest::newRow("three categories") << QJsonObject{{"scid", 77},
                                                         {"category_list", QJsonArray{music, chat, third}},
                                                         {"subscribe_num", 26}}
                                          << QStringList{"Music", "Chat"} << "26人已订阅"
                                          << "77";
        QTest::newRow("nothing") << QJsonObject() << QStringList() << "0人已订阅"
                                 << "";
    }

    void prevueInfo()
    {
        QFETCH(QJsonObject, info);
        QFETCH(QStringList, tags);
        QFETCH(QString, subscribed);
        QFETCH(QString, scid);
        const PrevueInfo prevue(info);
        QCOMPARE(prevue.tags(), tags);
        QCOMPARE(prevue.subscribeText(), subscribed);
        QCOMPARE(prevue.scid(), scid);
    }

    // start is built in local time, so the expected text matches only if startText converts
    // live_start_time back in local time. It formats the result as year-month-day hour:minute, and
    // a missing key gives an empty string.
    void prevueStartTime()
    {
        const QDateTime start(QDate(2026, 3, 4), QTime(20, 5));
        const PrevueInfo prevue(QJsonObject{{"live_start_time", start.toSecsSinceEpoch()}});
        QCOMPARE(prevue.startText(), QStringLiteral("2026-03-04 20:05"));
        QCOMPARE(PrevueInfo(QJsonObject()).startText(), QString());
    }

    // Starting a scheduled broadcast always sends the output size, portrait ones too.
    void prevueStartSendsTheSize()
    {
        // startParams takes the scid, the member id and the output size, and writes width and
        // height as decimal text.
        const QMap<QString, QString> params =
            PrevueInfo::startParams(QStringLiteral("P1"), QStringLiteral("10001"), QSize(720, 1280));
        QCOMPARE(params, (QMap<QString, QString>{
                             {"scid", "P1"}, {"memberid", "10001"}, {"width", "720"}, {"height", "1280"}}));
    }

    void customPushCheck_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("frameRate");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<QString>("problem");
        const QString badUrl = QStringLiteral("Please input rtmp url!");
        const QString badValue = QStringLiteral("Please check input value!");
        QTest::newRow("upper case scheme") << "RTMP://host/app"
                                           << "k"
                                           << "30" << 1280 << 720 << "";
        QTest::newRow("rtmps") << "rtmps://host"
                               << "k"
                               << "30" << 1280 << 720 << badUrl;
        QTest::newRow("scheme inside") << "x rtmp://y"
                                       << "k"
                                       << "30" << 1280 << 720 << "";
        QTest::newRow("no address") << ""
                                    << "k"
                                    << "30" << 1280 << 720 << badUrl;
        QTest::newRow("empty key") << "rtmp://h/app"
                                   << ""
                                   << "30" << 1280 << 720 << "";
        QTest::newRow("width 0") << "rtmp://h/app"
                                 << "k"
                                 << "30" << 0 << 720 << badValue;
        QTest::newRow("height 0") << "rtmp://h/app"
                                  << "k"
                                  << "30" << 1280 << 0 << badValue;
        QTest::newRow("no frame rate") << "rtmp://h/app"
                                       << "k"
                                       << "" << 1280 << 720 << badValue;
        QTest::newRow("frame rate not a number") << "rtmp://h/app"
                                                 << "k"
                                                 << "fast" << 1280 << 720 << "";
        // Every field is wrong here, yet only the address message appears, because the address is
        // checked before the values.
        QTest::newRow("address checked first") << "rtmps://h"
                                               << "k"
                                               << "" << 0 << 0 << badUrl;
    }

    void customPushCheck()
    {
        QFETCH(QString, url);
        QFETCH(QString, key);
        QFETCH(QString, frameRate);
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(QString, problem);
        // The fields are positional: address, key, video bitrate, frame rate, keyframe distance,
        // two further text settings, audio channels, width and height.
        AdvancedPushForm form{url, key, "2500", frameRate, "60", "128", "44100", "2", width, height};
        QCOMPARE(QString::fromLatin1(form.problem()), problem);
    }

    // QTemporaryDir isolates the INI file, so the test neither reads nor changes real settings.
    // The directory is removed when dir goes out of scope.
    void customPushIsStoredAsTyped()
    {
        QTemporaryDir dir;
        QSettings settings(dir.filePath(QStringLiteral("app.ini")), QSettings::IniFormat);
        const AdvancedPushForm defaults{QString(), QString(), "1800", "25", "50",
                                        "96",      "48000",   "1",    1280, 720};
        // Nothing stored: the engine's values.
        AdvancedPushForm loaded = AdvancedPushForm::load(settings, defaults);
        QCOMPARE(loaded.videoBitrate, QStringLiteral("1800"));
        QCOMPARE(loaded.keyframeDistance, QStringLiteral("50"));
        QCOMPARE(QSize(loaded.width, loaded.height), QSize(1280, 720));

        const AdvancedPushForm typed{
            "rtmp://127.0.0.1/live", "", " 3000", "24", "48", "160", "44100", "2", 854, 480};
        // save() writes the text as typed, keeping the leading space in " 3000". The size is
        // stored as width*height, and the server address is not written under
        // OutputAdv/Adv_RTMPUrl.
        typed.save(settings);
        // A second QSettings object on the same file reads the values back, and load() then turns
        // "854*480" into width and height again.
        QSettings reread(dir.filePath(QStringLiteral("app.ini")), QSettings::IniFormat);
        QCOMPARE(reread.value(QStringLiteral("OutputAdv/Adv_VBitrate")).toString(), QStringLiteral(" 3000"));
        QCOMPARE(reread.value(QStringLiteral("OutputAdv/Adv_OutputSize")).toString(),
                 QStringLiteral("854*480"));
        QVERIFY(!reread.contains(QStringLiteral("OutputAdv/Adv_RTMPUrl")));
        loaded = AdvancedPushForm::load(reread, defaults);
        QCOMPARE(loaded.frameRate, QStringLiteral("24"));
        QCOMPARE(loaded.audioChannels, QStringLiteral("2"));
        QCOMPARE(QSize(loaded.width, loaded.height), QSize(854, 480));

        // broadcast() builds a custom push target. The server comes from the address and the empty
        // key is kept empty, not replaced by a default.
        const LMRBroadcast push = typed.broadcast();
        QVERIFY(push.isCustomPush());
        QCOMPARE(push.customKey, QString(""));
        QCOMPARE(push.customServer, QStringLiteral("rtmp://127.0.0.1/live"));
    }
};

// Runs every slot without a GUI application. The moc include provides the meta-object for the
// Q_OBJECT class defined in this .cpp file.
QTEST_GUILESS_MAIN(TestLiveConfigLogic)
#include "tst_liveconfiglogic.moc"
