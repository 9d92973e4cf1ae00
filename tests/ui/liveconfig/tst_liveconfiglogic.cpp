// Widget-free rules of the live configuration: checks, cover crop, create parameters, replies.
#include "coverimage.h"
#include "createlivereply.h"
#include "liveconfigvalidator.h"
#include "livecreateparams.h"

#include <QPainter>
#include <QtTest>

Q_DECLARE_METATYPE(LiveKind)
Q_DECLARE_METATYPE(LiveConfigCheck::Display)

using Params = QMap<QString, QString>;

class TestLiveConfigLogic : public QObject
{
    Q_OBJECT

private:
    static QJsonObject game(const QJsonValue &pushAction)
    {
        QJsonObject g{{QStringLiteral("id"), 7}, {QStringLiteral("title"), QStringLiteral("Go")}};
        if (!pushAction.isUndefined())
            g.insert(QStringLiteral("push_action"), pushAction);
        return g;
    }

private slots:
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

        const QString t = QStringLiteral("My live");
        const QJsonObject none;
        using D = LiveConfigCheck;
        QTest::newRow("normal with title")
            << LiveKind::Normal << "" << false << "" << false << none << false << t << D::Passed << "";
        QTest::newRow("normal without title") << LiveKind::Normal << "" << false << "" << false << none
                                              << false << "" << D::Tips << "Please input title!";
        QTest::newRow("blank title") << LiveKind::Normal << "" << false << "" << false << none << false
                                     << "  \n " << D::Tips << "Please input title!";
        QTest::newRow("paid 25 coins") << LiveKind::Paid << "25" << false << "" << false << none << false << t
                                       << D::Tips << "Please enter a multiples of 10.";
        QTest::newRow("paid 30 coins")
            << LiveKind::Paid << "30" << false << "" << false << none << false << t << D::Passed << "";
        QTest::newRow("paid 0 coins")
            << LiveKind::Paid << "0" << false << "" << false << none << false << t << D::Passed << "";
        QTest::newRow("paid empty") << LiveKind::Paid << "" << false << "" << false << none << false << t
                                    << D::Tips << "Please enter a multiples of 10.";
        QTest::newRow("paid text counts as 0")
            << LiveKind::Paid << "abc" << false << "" << false << none << false << t << D::Passed << "";
        QTest::newRow("paid checked before title")
            << LiveKind::Paid << "25" << false << "" << false << none << false << "" << D::Tips
            << "Please enter a multiples of 10.";
        QTest::newRow("coins ignored outside paid")
            << LiveKind::Normal << "25" << false << "" << false << none << false << t << D::Passed << "";
        QTest::newRow("class without course") << LiveKind::Class << "" << false << "" << false << none
                                              << false << t << D::Tips << "Please select course.";
        QTest::newRow("class with course")
            << LiveKind::Class << "" << true << "" << false << none << false << t << D::Passed << "";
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
        QTest::newRow("landscape-only game as text, portrait")
            << LiveKind::Game << "" << false << "" << true << game(QStringLiteral("1")) << true << t
            << D::Alert << "Current game is landscape only, please switch live mode in setting.";
        QTest::newRow("landscape-only game as number, portrait")
            << LiveKind::Game << "" << false << "" << true << game(1) << true << t << D::Alert
            << "Current game is landscape only, please switch live mode in setting.";
        QTest::newRow("landscape-only game, landscape")
            << LiveKind::Game << "" << false << "" << true << game(QStringLiteral("1")) << false << t
            << D::Passed << "";
        QTest::newRow("any-way game, portrait") << LiveKind::Game << "" << false << "" << true
                                                << game(QStringLiteral("0")) << true << t << D::Passed << "";
        QTest::newRow("game without push_action, portrait")
            << LiveKind::Game << "" << false << "" << true << game(QJsonValue::Undefined) << true << t
            << D::Passed << "";
        QTest::newRow("game checked before title") << LiveKind::Game << "" << false << "" << false << none
                                                   << false << "" << D::Tips << "Please select game.";
    }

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
        if (display == LiveConfigCheck::Alert)
            QCOMPARE(QString::fromLatin1(check.alertTitle), QStringLiteral("Tips"));
    }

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
        QCOMPARE(LiveConfigValidator::gamePushAction(game(value)), expected);
    }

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
        const int side = qMin(size.width(), size.height());
        QPainter(&picture).fillRect(QRect((size.width() - side) / 2, (size.height() - side) / 2, side, side),
                                    Qt::green);

        const QImage cover = CoverImage::crop(picture);
        QCOMPARE(cover.size(), QSize(600, 600));
        for (const QPoint &p :
             {QPoint(1, 1), QPoint(598, 1), QPoint(1, 598), QPoint(598, 598), QPoint(300, 300)})
            QCOMPARE(cover.pixelColor(p), QColor(Qt::green));
    }

    void coverOfNothingIsNothing() { QVERIFY(CoverImage::crop(QImage()).isNull()); }

    void createParams_data()
    {
        QTest::addColumn<LiveKind>("kind");
        QTest::addColumn<bool>("portrait");
        QTest::addColumn<QString>("cover");
        QTest::addColumn<Params>("expected");

        const Params base{{"address", ""}, {"title", "Hello & welcome"}, {"memberid", "10001"}};
        auto with = [&base](const Params &extra) {
            Params p = base;
            for (auto it = extra.cbegin(); it != extra.cend(); ++it)
                p.insert(it.key(), it.value());
            return p;
        };
        QTest::newRow("normal landscape")
            << LiveKind::Normal << false << ""
            << with({{"live_category", "1"}, {"price", "0"}, {"width", "1280"}, {"height", "720"}});
        QTest::newRow("normal portrait, cover")
            << LiveKind::Normal << true << "http://h/c.jpg"
            << with({{"live_category", "1"}, {"price", "0"}, {"cover", "http://h/c.jpg"}});
        QTest::newRow("paid sends coins as typed")
            << LiveKind::Paid << true << "" << with({{"live_category", "2"}, {"price", "abc"}});
        QTest::newRow("class")
            << LiveKind::Class << true << ""
            << with({{"live_category", "3"}, {"course_id", "12"}, {"period_id", "p7"}, {"price", "90"}});
        QTest::newRow("game")
            << LiveKind::Game << false << ""
            << with({{"cate_id", "100"}, {"sub_cate_id", "7"}, {"width", "1280"}, {"height", "720"}});
    }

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
        input.outputSize = portrait ? QSize(720, 1280) : QSize(1280, 720);
        input.coins = QStringLiteral("abc");
        input.course = QJsonObject{{QStringLiteral("course_id"), 12},
                                   {QStringLiteral("period_id"), QStringLiteral("p7")},
                                   {QStringLiteral("price"), 90.0}};
        input.game = QJsonObject{{QStringLiteral("id"), 7}};
        QCOMPARE(LiveCreateParams::build(input), expected);
    }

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

    void createFailures_data()
    {
        QTest::addColumn<int>("result");
        QTest::addColumn<QJsonObject>("reply");
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("cancel");
        QTest::addColumn<QString>("scid");
        const QJsonObject living{
            {QStringLiteral("result"), 501},
            {QStringLiteral("data"), QJsonObject{{QStringLiteral("scid"), QStringLiteral("SC9")}}}};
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
        const CreateLiveFailure failure = CreateLiveFailure::classify(result, reply);
        QCOMPARE(int(failure.kind), kind);
        QCOMPARE(failure.offerCancel, cancel);
        QCOMPARE(failure.runningScid, scid);
    }
};

QTEST_GUILESS_MAIN(TestLiveConfigLogic)
#include "tst_liveconfiglogic.moc"
