// The custom push dialog in a program started with "-advconfig 1": what it shows, what it refuses,
// what it stores and what reaches the engine.
#include "airadvanceconfigdialog.h"
#include "lmr_fake_control.h"
#include "lmroutputtestcontext.h"
#include "lmrprivatehome.h"
#include "lmrtestwait.h"
#include "lmrusercontext.h"

#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>

namespace {
// Tests AirAdvanceConfigDialog, the custom push form, in an output context created with the
// advanced option. init removes the "OutputAdv" group and applies a quality level with 1280*720,
// 20 fps and a 40-frame keyframe member, so every test opens with nothing stored and known engine
// values. Tests fill the form's widgets by object name, press OK or Cancel, and compare the
// dialog's tips, result and broadcast with the stored "OutputAdv" keys and with the engine record
// from lmrfake::outputSettings. The frame counts in the form and the seconds in the engine are
// related through the frame rate, which several checks trace.
template <class T> T *child(QWidget *parent, const char *name)
{
    return parent->findChild<T *>(QLatin1String(name));
}

// Every "OutputAdv" key with its value.
QMap<QString, QString> storedAdvanced(QSettings *settings)
{
    // sync comes before the read, so values the dialog has written are visible in the group.
    settings->sync();
    QMap<QString, QString> values;
    settings->beginGroup(QStringLiteral("OutputAdv"));
    for (const QString &key : settings->childKeys())
        values.insert(key, settings->value(key).toString());
    settings->endGroup();
    return values;
}
} // namespace

class TestAirAdvanceConfigDialog : public QObject
{
    Q_OBJECT

private:
    // Started with the advanced option.
    LMROutputTestContext m_app{true};

    static void fill(AirAdvanceConfigDialog &dialog, const QString &url, const QString &key, int width,
                     int height)
    {
        // Every field other than the address, the key and the size gets a valid value.
        // saveStoresAppliesAndSetsTheLive expects these values, unchanged, among the stored keys.
        child<QPlainTextEdit>(&dialog, "plainTextEditRTMP")->setPlainText(url);
        child<QLineEdit>(&dialog, "lineEditStreamKey")->setText(key);
        child<QLineEdit>(&dialog, "lineEditVB")->setText(QStringLiteral("2000"));
        child<QLineEdit>(&dialog, "lineEditFPS")->setText(QStringLiteral("24"));
        child<QLineEdit>(&dialog, "lineEditGOP")->setText(QStringLiteral("48"));
        child<QLineEdit>(&dialog, "lineEditAB")->setText(QStringLiteral("160"));
        child<QLineEdit>(&dialog, "lineEditSampleRate")->setText(QStringLiteral("44100"));
        child<QLineEdit>(&dialog, "lineEditChannel")->setText(QStringLiteral("2"));
        child<QSpinBox>(&dialog, "spinBoxSizeWidth")->setValue(width);
        child<QSpinBox>(&dialog, "spinBoxSizeHeight")->setValue(height);
    }

private slots:
    void init()
    {
        lmrfake::reset();
        QSettings *settings = m_app.appSettings();
        // Removing the group means each dialog opens on engine values rather than on something a
        // previous test saved.
        settings->remove(QStringLiteral("OutputAdv"));
        applyLevel(R"("gop": {"pc_h": 40})");
    }

    // The same level under every quality name, whichever one the settings chose; `gop` is the
    // keyframe member of its video part (empty: none).
    void applyLevel(const char *gop)
    {
        // %1 becomes ", " plus the gop member when one is given, so the video object gets the
        // keyframe member or none at all. Every value is keyed "pc_h".
        const QString text = QStringLiteral(R"({
            "video": {"encoding_resolution": {"pc_h": "1280*720"}, "rate_range": {"pc_h": {"min": 600, "max": 1000}},
                      "fps": {"pc_h": 20} %1},
            "audio": {"rate": {"pc_h": 64}, "sampling_rate": {"pc_h": 44100}, "sound_channel": {"pc_h": 1}}})")
                                 .arg(*gop ? QStringLiteral(", ") + QLatin1String(gop) : QString());
        const QJsonObject level = QJsonDocument::fromJson(text.toUtf8()).object();
        QVERIFY(!level.isEmpty());
        // The same level goes under all three quality names, so the result does not depend on
        // which quality the settings pick.
        m_app.output().setLiveConfig(QJsonObject{{"high", level}, {"fluent", level}, {"standard", level}});
        // Applying the output settings hands the level to the engine, which is where the checks
        // read keyframeInterval and the other values.
        m_app.applyOutputSettings(false);
    }

    // The keyframe field in frames: the engine's interval, or with none given (0, automatic) the
    // interval the encoder really uses. Either way the form saves as it opens.
    void keyframeFieldShowsTheFramesInUse_data()
    {
        QTest::addColumn<QString>("gop");
        QTest::addColumn<int>("interval"); // seconds the engine was given
        QTest::addColumn<QString>("shown");
        // 60 frames at the level's 20 fps reach the engine as 3 s, and the form turns 3 s back
        // into 60 frames.
        QTest::newRow("3 s at 20 fps") << R"("gop": {"pc_h": 60})" << 3 << "60";
        // Without a gop member the engine is given 0, and the field shows 40, the frames the
        // encoder uses.
        QTest::newRow("automatic") << "" << 0 << "40";
    }
    void keyframeFieldShowsTheFramesInUse()
    {
        QFETCH(QString, gop);
        QFETCH(int, interval);
        QFETCH(QString, shown);
        applyLevel(qPrintable(gop));
        QCOMPARE(lmrfake::outputSettings().keyframeInterval, interval);
        AirAdvanceConfigDialog dialog(m_app.services());
        QCOMPARE(child<QLineEdit>(&dialog, "lineEditGOP")->text(), shown);

        // Only the address is added, so on OK every other field saves exactly what the dialog
        // opened with.
        child<QPlainTextEdit>(&dialog, "plainTextEditRTMP")
            ->setPlainText(QStringLiteral("rtmp://127.0.0.1/live"));
        QTest::mouseClick(child<QPushButton>(&dialog, "buttonOK"), Qt::LeftButton);
        QCOMPARE(dialog.tipsText(), QString());
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(storedAdvanced(m_app.appSettings()).value(QStringLiteral("Adv_VGOP")), shown);
    }

    // Nothing stored yet: the form shows what the engine uses now.
    void opensWithTheEngineValues()
    {
        AirAdvanceConfigDialog dialog(m_app.services());
        const lmrfake::OutputRecord engine = lmrfake::outputSettings();
        QCOMPARE(engine.frameRate, std::string("20"));
        QVERIFY(engine.keyframeInterval > 0 && engine.audioSampleRate > 0);
        // Zero or negative engine values give empty text instead of "0".
        auto shown = [](int value) { return value > 0 ? QString::number(value) : QString(); };
        QCOMPARE(child<QLineEdit>(&dialog, "lineEditFPS")->text(), QString::fromStdString(engine.frameRate));
        // The engine keeps seconds between keyframes; the form shows frames.
        QCOMPARE(child<QLineEdit>(&dialog, "lineEditGOP")->text(),
                 QString::number(engine.keyframeInterval * std::stoi(engine.frameRate)));
        QCOMPARE(child<QLineEdit>(&dialog, "lineEditAB")->text(), shown(engine.audioBitrate));
        QCOMPARE(child<QLineEdit>(&dialog, "lineEditSampleRate")->text(), shown(engine.audioSampleRate));
        QCOMPARE(child<QLineEdit>(&dialog, "lineEditChannel")->text(), shown(engine.audioChannels));
        // A value the engine does not have is left for the user to type, not shown as 0.
        QCOMPARE(child<QLineEdit>(&dialog, "lineEditVB")->text(), shown(engine.videoBitrate));
        QCOMPARE(QStringLiteral("%1*%2")
                     .arg(child<QSpinBox>(&dialog, "spinBoxSizeWidth")->value())
                     .arg(child<QSpinBox>(&dialog, "spinBoxSizeHeight")->value()),
                 QString::fromStdString(engine.resolution));
        QVERIFY(child<QLabel>(&dialog, "labelTips")->isHidden());
    }

    void refusedInputChangesNothing_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("tips");
        QTest::newRow("rtmps") << "rtmps://host" << 640 << "Please input rtmp url!";
        QTest::newRow("no address") << "" << 640 << "Please input rtmp url!";
        // This row passes the address check and is refused on the 0 width, with a different tip.
        QTest::newRow("width 0") << "rtmp://127.0.0.1/live" << 0 << "Please check input value!";
    }

    void refusedInputChangesNothing()
    {
        QFETCH(QString, url);
        QFETCH(int, width);
        QFETCH(QString, tips);
        AirAdvanceConfigDialog dialog(m_app.services());
        fill(dialog, url, QStringLiteral("k"), width, 360);
        // Clearing here means a nonzero LMRSetNewSettings count could only come from the click.
        lmrfake::clearCalls();
        QTest::mouseClick(child<QPushButton>(&dialog, "buttonOK"), Qt::LeftButton);
        QCOMPARE(dialog.tipsText(), tips);
        QVERIFY(dialog.result() != QDialog::Accepted);
        QVERIFY(storedAdvanced(m_app.appSettings()).isEmpty());
        // A refused form leaves the dialog without a broadcast, so a caller has nothing to push
        // to.
        QVERIFY(dialog.broadcast().isNull());
        QCOMPARE(lmrfake::callCount("LMRSetNewSettings"), 0);
    }

    void cancelChangesNothing()
    {
        AirAdvanceConfigDialog dialog(m_app.services());
        fill(dialog, QStringLiteral("rtmp://127.0.0.1/live"), QStringLiteral("k"), 640, 360);
        lmrfake::clearCalls();
        QTest::mouseClick(child<QPushButton>(&dialog, "buttonCancel"), Qt::LeftButton);
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QVERIFY(storedAdvanced(m_app.appSettings()).isEmpty());
        QVERIFY(dialog.broadcast().isNull());
        QCOMPARE(lmrfake::callCount("LMRSetNewSettings"), 0);
    }

    void saveStoresAppliesAndSetsTheLive_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("key");
        // These rows show that the address check ignores the case of the scheme, accepts the
        // scheme after other text, and lets the key be empty.
        QTest::newRow("upper case scheme") << "RTMP://127.0.0.1/live"
                                           << "show";
        QTest::newRow("empty key") << "rtmp://127.0.0.1/live"
                                   << "";
        QTest::newRow("scheme inside the text") << "x rtmp://y"
                                                << "k";
    }

    void saveStoresAppliesAndSetsTheLive()
    {
        QFETCH(QString, url);
        QFETCH(QString, key);
        AirAdvanceConfigDialog dialog(m_app.services());
        fill(dialog, url, key, 640, 360);
        QTest::mouseClick(child<QPushButton>(&dialog, "buttonOK"), Qt::LeftButton);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        // Exactly seven keys: the address and the stream key are never among the stored values.
        QCOMPARE(storedAdvanced(m_app.appSettings()),
                 (QMap<QString, QString>{{"Adv_VBitrate", "2000"},
                                         {"Adv_VFPS", "24"},
                                         {"Adv_VGOP", "48"},
                                         {"Adv_ABitrate", "160"},
                                         {"Adv_ASamplerate", "44100"},
                                         {"Adv_AChannel", "2"},
                                         {"Adv_OutputSize", "640*360"}}));
        // The address and key go only into the returned custom-push broadcast, exactly as typed,
        // including an upper-case scheme.
        QVERIFY(dialog.broadcast().isCustomPush());
        QCOMPARE(dialog.broadcast().customServer, url);
        QCOMPARE(dialog.broadcast().customKey, key);
        const lmrfake::OutputRecord engine = lmrfake::outputSettings();
        QCOMPARE(engine.resolution, std::string("640*360"));
        QCOMPARE(engine.frameRate, std::string("24"));
        QCOMPARE(engine.videoBitrate, 2000);
        QCOMPARE(engine.audioBitrate, 160);
        QCOMPARE(engine.audioChannels, 2);
        // 48 frames at 24 fps reach the engine as a 2 s keyframe interval.
        QCOMPARE(engine.keyframeInterval, 2);

        // The next dialog shows what was stored; the address is not kept.
        AirAdvanceConfigDialog again(m_app.services());
        // The new dialog reads the stored values, so it shows 48 frames and width 640 rather than
        // what the engine had before.
        QCOMPARE(child<QLineEdit>(&again, "lineEditGOP")->text(), QStringLiteral("48"));
        QCOMPARE(child<QSpinBox>(&again, "spinBoxSizeWidth")->value(), 640);
        QVERIFY(child<QPlainTextEdit>(&again, "plainTextEditRTMP")->toPlainText().isEmpty());
    }
};

LMR_WINDOW_TEST_MAIN(TestAirAdvanceConfigDialog)

#include "tst_airadvanceconfigdialog.moc"
