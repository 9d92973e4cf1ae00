/*
 * Shows a scheduled broadcast and starts it on the platform. setPrevue stores the "live_info" and
 * fills the cover, title, subscriber count, start time and up to two tags; OK sends the start
 * request, and didStartPrevue either accepts with the started broadcast or shows the refusal. When
 * the user agrees to end a broadcast still running, didFinishRunningLive records that and emits
 * its figures while the dialog stays open, so OK can be pressed again.
 */
#include "preairconfigdialog.h"

#include "livestartreply.h"
#include "lmrapiroute.h"
#include "lmrapiservice.h"
#include "lmrservices.h"
#include "lmrusercontext.h"
#include "prevueinfo.h"
#include "qedialogs.h"
#include "ui_preairconfigdialog.h"

namespace {
// Passed to LiveStartReply so its texts are translated in this dialog's context.
const char *const Context = "PreAirConfigDialog";
// Texts of the shared reply handling, shown in this dialog's context.
const char *const ReplyTexts[] = {
    QT_TRANSLATE_NOOP("PreAirConfigDialog",
                      "You're not verified.<br/>Please use mobile app to verify.<br/>Not have app? Please "
                      "download it from "),
    QT_TRANSLATE_NOOP("PreAirConfigDialog", "Current account is living, do you want to stop it?"),
    QT_TRANSLATE_NOOP("PreAirConfigDialog", "Create live failed."),
    QT_TRANSLATE_NOOP("PreAirConfigDialog", "Tips"),
    QT_TRANSLATE_NOOP("PreAirConfigDialog", "Error"),
};
} // namespace

PreAirConfigDialog::PreAirConfigDialog(const LMRWindowServices &services, QWidget *parent)
    : QDialog(parent), ui(new Ui::PreAirConfigDialog), m_services(services)
{
    // ReplyTexts exists only so its QT_TRANSLATE_NOOP entries are collected under this context;
    // the reference keeps the compiler from flagging it as unused.
    Q_UNUSED(ReplyTexts)
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    setStyleSheet(QEDialogs::readTextFile(QStringLiteral(":/skin/preairconfigdialog.qss")));
    ui->setupUi(this);
    setTarget(this);
    setDragArea(ui->frameTitleBar);
    ui->labelCover->setAspectRatioMode(Qt::KeepAspectRatioByExpanding);
    ui->labelTips->hide();

    connect(ui->buttonOK, SIGNAL(clicked()), this, SLOT(didClickedOK()));
    connect(ui->buttonCancel, SIGNAL(clicked()), this, SLOT(didClickedCancel()));
    connect(ui->buttonClose, SIGNAL(clicked()), this, SLOT(didClickedCancel()));
    connect(ui->buttonChange, SIGNAL(clicked()), this, SLOT(didClickedCoverButton()));
}

PreAirConfigDialog::~PreAirConfigDialog()
{
    delete ui;
}

void PreAirConfigDialog::setPrevue(const QJsonObject &liveInfo)
{
    m_prevue = liveInfo;
    const PrevueInfo info(liveInfo);
    ui->labelCover->setImageAddress(info.coverAddress());
    ui->textEditTitle->setPlainText(info.title());
    ui->labelSubscribe->setText(info.subscribeText());
    ui->labelDate->setText(info.startText() + tr(" live"));
    const QStringList tags = info.tags();
    // Each of the two tag labels shows only when a tag exists for it; tags.value returns an empty
    // text past the end.
    QLabel *labels[] = {ui->labelTag1, ui->labelTag2};
    for (int i = 0; i < 2; ++i) {
        labels[i]->setVisible(i < tags.size());
        labels[i]->setText(tags.value(i));
    }
}

QString PreAirConfigDialog::memberId() const
{
    LMRUser *user = m_services.user->user();
    return user ? user->memberId() : QString();
}

void PreAirConfigDialog::didClickedOK()
{
    const QString member = memberId();
    // Without a signed-in user OK does nothing.
    if (member.isEmpty())
        return;
    QSize outputSize;
    // Without a context outputSize stays QSize(), so the request sends width and height -1.
    if (LMRAppContext *app = m_services.context)
        outputSize = app->outputResolution();
    // The title editor is only shown: the platform starts the broadcast as it was scheduled.
    m_services.api->prevueLiveStart(PrevueInfo::startParams(PrevueInfo(m_prevue).scid(), member, outputSize),
                                    this, [this](const LMRApiReply &reply) { didStartPrevue(reply); });
}

void PreAirConfigDialog::didClickedCancel()
{
    reject();
}

void PreAirConfigDialog::didClickedCoverButton()
{
    // The scheduled broadcast keeps its cover.
}

void PreAirConfigDialog::didStartPrevue(const LMRApiReply &reply)
{
    // No answer: the user may try again.
    if (!reply.answered)
        return;
    // A succeeded reply with data keeps the broadcast and accepts the dialog; anything else goes
    // to the refusal alert.
    m_broadcast = LiveStartReply::started(m_services, reply, memberId());
    if (!m_broadcast.isNull()) {
        accept();
        return;
    }
    const QString running = LiveStartReply::askAfterRefusal(m_services, reply.result, reply.body, Context);
    // An empty id means the user declined or the refusal offered nothing to finish.
    if (running.isEmpty())
        return;
    // Finishes the running broadcast by its scid; starting the scheduled one is left to a later
    // OK.
    m_services.api->finishLiveVideo(
        {{QStringLiteral("memberid"), memberId()}, {QStringLiteral("scid"), running}}, this,
        [this](const LMRApiReply &reply) { didFinishRunningLive(reply); });
}

void PreAirConfigDialog::didFinishRunningLive(const LMRApiReply &reply)
{
    if (!reply.answered)
        return;
    // Set for any answered reply, failures included, before the outcome is checked.
    m_finishedRunning = true;
    bool finished = false;
    const QJsonObject figures = LiveStartReply::takeFinished(reply, this, Context, &finished);
    if (finished)
        emit finishedRunningLive(figures);
}

// Each mouse handler feeds QENCHandler first, as configured by setTarget and setDragArea in the
// constructor, then QDialog.
void PreAirConfigDialog::mousePressEvent(QMouseEvent *event)
{
    mousePress(event);
    QDialog::mousePressEvent(event);
}

void PreAirConfigDialog::mouseMoveEvent(QMouseEvent *event)
{
    mouseMove(event);
    QDialog::mouseMoveEvent(event);
}

void PreAirConfigDialog::mouseReleaseEvent(QMouseEvent *event)
{
    mouseRelease(event);
    QDialog::mouseReleaseEvent(event);
}
