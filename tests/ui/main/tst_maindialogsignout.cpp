// Signing out from the main window runs the application's own sign-in: the previous user is signed
// out first, and the window stays (signed in again) or closes (sign-in cancelled). It needs the
// application object, which holds the sign-in; the rest of the main window's tests use test doubles.
#include "gamecache.h"
#include "lmr_fake_control.h"
#include "lmralertanswerer.h"
#include "lmrapiservice.h"
#include "lmrapptest.h"
#include "lmrobsservice.h"
#include "lmrsimfixture.h"
#include "lmrtestwait.h"
#include "lmrusercontext.h"
#include "maindialog.h"
#include "usercardwidget.h"

#include <QJsonArray>
#include <QPushButton>
#include <memory>

namespace {

const QString Member = LMRSimFixture::Member;
const QString PermissionPath = QStringLiteral("/openapi/live_v2/member_live_permission");

} // namespace

class TestMainDialogSignOut : public QObject
{
    Q_OBJECT

private:
    LMRSimFixture m_sim;
    std::unique_ptr<MainDialog> m_dialog;

    void signIn() { m_sim.signIn(Member); }

    // A main window whose engine has started on its preview.
    MainDialog *openWindow()
    {
        m_dialog.reset(new MainDialog(lmrAppServices()));
        m_dialog->show();
        if (!lmrWaitFor([] { return lmrfake::initialized(); })) {
            return nullptr;
        }
        return m_dialog.get();
    }

private slots:
    void initTestCase() { QVERIFY(m_sim.start()); }

    void init()
    {
        m_sim->reset();
        lmrfake::reset();
        LMROBSService::destroyInstance();
        signIn();
    }

    void cleanup() { m_dialog.reset(); }

    void signOut_data()
    {
        QTest::addColumn<bool>("signsInAgain");
        QTest::addColumn<bool>("refusedPermission");
        QTest::newRow("user card, signed in again") << true << false;
        QTest::newRow("user card, sign-in cancelled") << false << false;
        QTest::newRow("token refused on start") << true << true;
    }

    void signOut()
    {
        QFETCH(bool, signsInAgain);
        QFETCH(bool, refusedPermission);
        MainDialog *dialog = openWindow();
        QVERIFY(dialog);
        int logins = 0;
        LumoraAssistantApp::instance()->setLoginRunner([this, &logins, signsInAgain] {
            ++logins;
            // The previous user was signed out before the sign-in dialog runs.
            if (LMRUserContext::instance()->user() || !LMRApiService::instance()->accessToken().isEmpty()) {
                return false;
            }
            if (signsInAgain) {
                signIn();
            }
            return signsInAgain;
        });
        // Games the signed-out user was shown are not offered to the next one.
        GameCache::replace(QJsonArray{QJsonObject{{"id", 1}, {"title", "Kart"}}});
        LMRAlertAnswerer answerer;
        if (refusedPermission) {
            m_sim->forceResult(PermissionPath, 406, QStringLiteral("token expired"));
            QTest::mouseClick(
                dialog->liveCtrlPanel()->findChild<QPushButton *>(QStringLiteral("buttonStart")),
                Qt::LeftButton);
        } else {
            dialog->showUserCard(0);
            QTest::mouseClick(dialog->userCard()->findChild<QPushButton *>(QStringLiteral("buttonLogout")),
                              Qt::LeftButton);
        }
        QVERIFY(lmrWaitFor([&logins] { return logins == 1; }));
        QVERIFY(GameCache::games().isEmpty());
        if (refusedPermission) {
            QVERIFY(
                answerer.seen().value(0).is(QStringLiteral("Tips"), QStringLiteral("(406) - token expired")));
        }
        if (signsInAgain) {
            QVERIFY(dialog->isVisible());
            QVERIFY(lmrWaitFor([dialog] { return dialog->userCard() && dialog->userCard()->isVisible(); }));
        } else {
            QVERIFY(lmrWaitFor([dialog] { return !dialog->isVisible(); }));
        }
        LumoraAssistantApp::instance()->setLoginRunner(nullptr);
    }
};

int main(int argc, char **argv)
{
    return lmrRunAppTest<TestMainDialogSignOut>(argc, argv);
}

#include "tst_maindialogsignout.moc"
