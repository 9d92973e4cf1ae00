/*
 * Runs the form that creates a broadcast on the platform: the user picks a kind tab, a title, a
 * cover and the options of that kind. Pressing OK validates the form, uploads a locally picked
 * cover first when it has no address yet, and then asks the platform to create the broadcast. Each
 * reply arrives through a slot named in LMRApiRoute::replies or through a lambda, and each step
 * leads to the next: didClickedOK, finishedUploadCover, createLive, then didCreateLiveVideo, which
 * accepts the dialog on success. The class tab fetches the member's course list and the course
 * admin address on demand and rebuilds the list widget from m_courseList. m_busy keeps OK from
 * firing twice while a request is in flight.
 */
#include "airconfigdialog.h"

#include "courseitemview.h"
#include "coverimage.h"
#include "gameselectordialog.h"
#include "liveconfigvalidator.h"
#include "livecreateparams.h"
#include "livestartreply.h"
#include "livetabs.h"
#include "lmralertdialog.h"
#include "lmrapiroute.h"
#include "lmrapiservice.h"
#include "lmrservices.h"
#include "lmrusercontext.h"
#include "qedialogs.h"
#include "qedropshadow.h"
#include "qetoast.h"
#include "topicselectordialog.h"
#include "ui_airconfigdialog.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QDesktopServices>
#include <QImageReader>
#include <QJsonArray>
#include <QKeyEvent>
#include <QListWidget>
#include <QPushButton>
#include <QSettings>
#include <QUrl>

namespace {
// Passed to the LiveStartReply helpers; it names the same translation context as the texts below.
const char *const Context = "AirConfigDialog";
// Texts of the shared reply handling, shown in this dialog's context.
const char *const ReplyTexts[] = {
    QT_TRANSLATE_NOOP("AirConfigDialog",
                      "You're not verified.<br/>Please use mobile app to verify.<br/>Not have app? Please "
                      "download it from "),
    QT_TRANSLATE_NOOP("AirConfigDialog", "Current account is living, do you want to stop it?"),
    QT_TRANSLATE_NOOP("AirConfigDialog", "Create live failed."),
    QT_TRANSLATE_NOOP("AirConfigDialog", "Tips"),
    QT_TRANSLATE_NOOP("AirConfigDialog", "Error"),
};
} // namespace

AirConfigDialog::AirConfigDialog(const LMRWindowServices &services, QWidget *parent)
    : QDialog(parent), ui(new Ui::AirConfigDialog), m_services(services)
{
    // The window is frameless, so the title bar frame given to QENCHandler below is where the
    // dialog is dragged instead of a system title bar.
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    qeTranslucentWindow(this);
    setStyleSheet(QEDialogs::readTextFile(QStringLiteral(":/skin/airconfigdialog.qss")));
    ui->setupUi(this);
    setWindowTitle(tr("AirConfigDialog"));
    // QENCHandler gets this dialog as its target; the three mouse overrides at the end feed it
    // every press, move and release.
    setTarget(this);
    setDragArea(ui->frameTitleBar);

    // Before anything else is picked, the cover shows the user's avatar, the same fallback
    // updateCover uses last.
    ui->labelCover->setAspectRatioMode(Qt::KeepAspectRatioByExpanding);
    if (LMRUser *user = m_services.user->user())
        ui->labelCover->setImageAddress(user->avatar());

    // The paid, class and private tabs start hidden; applyPermissions shows those that the account
    // may use.
    ui->labelTips->hide();
    ui->framePaidAdv->hide();
    ui->buttonPaid->hide();
    ui->buttonClass->hide();
    ui->buttonPrivate->hide();

    // Each button's id is its LiveKind value, so checkedId() and id() convert straight back to a
    // kind in liveKind() and didCheckedLiveMode().
    ui->buttonGroupLiveMode->setId(ui->buttonNormal, int(LiveKind::Normal));
    ui->buttonGroupLiveMode->setId(ui->buttonPaid, int(LiveKind::Paid));
    ui->buttonGroupLiveMode->setId(ui->buttonClass, int(LiveKind::Class));
    ui->buttonGroupLiveMode->setId(ui->buttonPrivate, int(LiveKind::Private));
    ui->buttonGroupLiveMode->setId(ui->buttonGame, int(LiveKind::Game));

    // ReplyTexts only marks strings for the translation tools; Q_UNUSED keeps the compiler from
    // warning that the array is never read.
    Q_UNUSED(ReplyTexts)
    ui->frameClassSelector->hide();
    connect(ui->buttonOK, SIGNAL(clicked()), this, SLOT(didClickedOK()));
    connect(ui->buttonCancel, SIGNAL(clicked()), this, SLOT(didClickedCancel()));
    connect(ui->buttonClose, SIGNAL(clicked()), this, SLOT(didClickedCancel()));
    // buttonToggled fires for both the button that loses the check and the one that gains it; the
    // slot ignores the first.
    connect(ui->buttonGroupLiveMode, SIGNAL(buttonToggled(QAbstractButton *, bool)), this,
            SLOT(didCheckedLiveMode(QAbstractButton *, bool)));
    connect(ui->labelCover, SIGNAL(clicked()), this, SLOT(didClickedCoverButton()));
    connect(ui->buttonChange, SIGNAL(clicked()), this, SLOT(didClickedCoverButton()));
    connect(ui->labelNewTopic, SIGNAL(clicked()), this, SLOT(didClickedNewTopic()));
    connect(ui->buttonClassSelect, SIGNAL(clicked()), this, SLOT(didClickedCourseSelector()));
    connect(ui->labelClassMore, SIGNAL(clicked()), this, SLOT(didClickedCourseMore()));
    connect(ui->buttonCopy, SIGNAL(clicked()), this, SLOT(didClickedCopyButton()));
    // The counter is the length of the plain text, so line breaks count as characters too.
    connect(ui->textEditTitle, &QTextEdit::textChanged, this,
            [this] { ui->labelWords->setText(QString::number(ui->textEditTitle->toPlainText().length())); });

    // Both the dialog and the title edit pass their keys through eventFilter, which swallows
    // Return.
    installEventFilter(this);
    ui->textEditTitle->installEventFilter(this);

    // The connections are already made, so if this changes the check, didCheckedLiveMode sets the
    // frames and the height before exec; applyPermissions may later switch to another tab.
    ui->buttonNormal->setChecked(true);
}

AirConfigDialog::~AirConfigDialog()
{
    delete ui;
}

int AirConfigDialog::exec(const QJsonObject &permissions)
{
    // Permissions are applied before the dialog is shown, so the user never sees the tabs change.
    applyPermissions(permissions);
    return QDialog::exec();
}

void AirConfigDialog::applyPermissions(const QJsonObject &permissions)
{
    // Normal and Game first; the others only for accounts that may start them.
    const int tabWidth = ui->buttonNormal->sizeHint().width();
    // Every tab, hidden ones included, is fixed to Normal's preferred width, so the row keeps
    // equal widths whichever tabs become visible.
    for (QAbstractButton *tab : ui->buttonGroupLiveMode->buttons())
        tab->setFixedWidth(tabWidth);
    const QList<LiveKind> kinds = LiveTabs::visibleKinds(permissions);
    ui->buttonPaid->setVisible(kinds.contains(LiveKind::Paid));
    ui->buttonClass->setVisible(kinds.contains(LiveKind::Class));
    ui->buttonPrivate->setVisible(kinds.contains(LiveKind::Private));
    // If the initial kind's tab is already checked, no toggle fires and the frames stay as they
    // are.
    setLiveKind(LiveTabs::initialKind(permissions));
}

LiveKind AirConfigDialog::liveKind() const
{
    const int id = ui->buttonGroupLiveMode->checkedId();
    // No checked tab (id -1) counts as Normal.
    return id < 0 ? LiveKind::Normal : LiveKind(id);
}

void AirConfigDialog::setLiveKind(LiveKind kind)
{
    // An id without a button leaves the current tab checked.
    if (QAbstractButton *tab = ui->buttonGroupLiveMode->button(int(kind)))
        tab->setChecked(true);
}

void AirConfigDialog::didCheckedLiveMode(QAbstractButton *button, bool isChecked)
{
    if (!isChecked)
        return;
    const LiveKind kind = LiveKind(ui->buttonGroupLiveMode->id(button));
    // Everything kind-specific is hidden first; the switch below then shows what the chosen kind
    // needs.
    hideTips();
    ui->framePaidAdv->hide();

    ui->frameNormal->show();
    ui->framePaid->setVisible(kind == LiveKind::Paid);
    ui->framePrivate->setVisible(kind == LiveKind::Private);
    ui->frameClass->hide();
    ui->frameClassSelector->hide();

    switch (kind) {
    case LiveKind::Normal:
    case LiveKind::Game:
        // Heights by kind: Normal and Game 315, Paid and Private 355, Class 420.
        setBaseHeight(NormalHeight);
        break;
    case LiveKind::Paid:
    case LiveKind::Private:
        setBaseHeight(OptionHeight);
        break;
    case LiveKind::Class:
        setBaseHeight(ClassHeight);
        // If a course was already picked, the tab goes straight to the normal form with the class
        // frame shown.
        if (!m_selectedCourse.isEmpty()) {
            showClassView();
            break;
        }
        ui->frameNormal->hide();
        ui->frameClassSelector->show();
        // A known admin address means this tab was opened before and the list was already
        // requested, so no new request is made; only an empty list gets a tip.
        if (!m_courseAdminUrl.isEmpty()) {
            if (m_courseList.isEmpty())
                showTips(tr("No course found."));
            break;
        }
        // On the first visit the list is fetched, and the admin address is asked for once per
        // dialog: m_adminUrlRequested stops repeat requests even if the first one failed.
        didClickedCourseSelector();
        if (!m_adminUrlRequested) {
            m_adminUrlRequested = true;
            m_services.api->getCourseAdminUrl(this, LMRApiRoute::replies(this, "finishedGetCourseAdminUrl"));
        }
        break;
    }

    const bool game = kind == LiveKind::Game;
    // In game mode the cover button opens the game picker and the topic link is hidden.
    ui->buttonChange->setText(game ? tr("Select game") : tr("Change"));
    ui->labelNewTopic->setVisible(!game);
    updateCover();
}

void AirConfigDialog::updateCover()
{
    // Cover precedence: the game icon (or the built-in asset), then a picked picture, then an
    // address (uploaded or a course cover), then the avatar.
    if (liveKind() == LiveKind::Game) {
        const QString icon = m_selectedGame.value(QStringLiteral("icon")).toString();
        ui->labelCover->setImageAddress(icon.isEmpty() ? QStringLiteral(":/assets/game.png") : icon);
        return;
    }
    if (!m_coverPicture.isNull()) {
        // Forget the remembered address so that showing it again later reloads it.
        ui->labelCover->setImageAddress(QString());
        ui->labelCover->setPixmap(m_coverPicture);
        return;
    }
    if (!m_coverUrl.isEmpty()) {
        ui->labelCover->setImageAddress(m_coverUrl);
        return;
    }
    LMRUser *user = m_services.user->user();
    ui->labelCover->setImageAddress(user ? user->avatar() : QString());
}

void AirConfigDialog::setBaseHeight(int height)
{
    // Only the height depends on the kind; the current width is kept.
    setBaseSize(width(), height);
    resize(width(), height);
}

void AirConfigDialog::didClickedNewTopic()
{
    TopicSelectorDialog picker(m_services, this);
    // The picker's choice is used only when it was accepted.
    if (picker.exec() == QDialog::Accepted)
        insertTopic(picker.topic());
}

void AirConfigDialog::didClickedGameSelector()
{
    GameSelectorDialog picker(m_services, this);
    if (picker.exec() == QDialog::Accepted)
        selectGame(picker.game());
}

void AirConfigDialog::didClickedCoverButton()
{
    // In game mode a click on the cover opens the game picker instead of a file dialog.
    if (liveKind() == LiveKind::Game) {
        didClickedGameSelector();
        return;
    }
    LMRAppContext *app = m_services.context;
    if (!app)
        return;
    QString path;
    // The octet-stream filter lets files without an image type through; setCoverImageFile decides
    // the format from the file's content.
    const QStringList filters{QStringLiteral("image/jpeg"), QStringLiteral("image/png"),
                              QStringLiteral("application/octet-stream")};
    // A cancelled dialog or an empty path leaves the cover unchanged.
    if (QEDialogs::openFile(tr("Add Image"), filters, path) != QDialog::Accepted || path.isEmpty())
        return;
    setCoverImageFile(path);
}

bool AirConfigDialog::setCoverImageFile(const QString &path)
{
    QImageReader reader(path);
    // The format is read from the bytes rather than the file extension, so a PNG file named .jpg
    // still loads.
    reader.setDecideFormatFromContent(true);
    const QImage picture = reader.read();
    if (picture.isNull()) {
        LMRAlertDialog::alert(this, tr("Error"), tr("Open file failed."));
        return false;
    }
    // A picked picture clears the address so that didClickedOK uploads it; for example, 1200 x 800
    // becomes a 600 x 600 centre cut.
    m_coverPicture = QPixmap::fromImage(CoverImage::crop(picture));
    m_coverUrl.clear();
    updateCover();
    return true;
}

void AirConfigDialog::insertTopic(const QString &topic)
{
    // Blank topics are ignored; the text is inserted at the title's cursor and replaces any
    // selected text.
    if (topic.trimmed().isEmpty())
        return;
    ui->textEditTitle->textCursor().insertText(LiveCreateParams::topicText(topic));
}

void AirConfigDialog::selectGame(const QJsonObject &game)
{
    m_selectedGame = game;
    // The cover is redrawn only while the game tab is current; otherwise updateCover shows the
    // game icon on the next switch to that tab.
    if (liveKind() == LiveKind::Game)
        updateCover();
    // The check only raises an alert: the game stays stored, and validate() checks it again at OK.
    checkGamePushAction(m_selectedGame);
}

void AirConfigDialog::showClassView()
{
    ui->frameClassSelector->hide();
    ui->frameNormal->show();
    ui->frameClass->show();
}

void AirConfigDialog::didClickedCourseSelector()
{
    // The selector is shown even without a member id; in that case no request is sent and the old
    // list stays.
    ui->frameNormal->hide();
    ui->frameClass->hide();
    ui->frameClassSelector->show();
    const QString member = memberId();
    if (member.isEmpty())
        return;
    // The whole dialog stays disabled until finishedGetCourseList or errorGetCourseList enables it
    // again.
    setEnabled(false);
    m_services.api->getMemberPeriodList(
        member, this, LMRApiRoute::replies(this, "finishedGetCourseList", "errorGetCourseList"));
}

void AirConfigDialog::errorGetCourseList()
{
    // Without an answer the list stays as it was; the user can switch tabs and try again.
    setEnabled(true);
    rebuildCourseList();
}

void AirConfigDialog::finishedGetCourseList(int result, QJsonObject *resObject)
{
    setEnabled(true);
    // Only a result of 1 with a body replaces the list; any other result keeps the old list, which
    // is still rebuilt and gives the tip if it is empty.
    if (result == 1 && resObject) {
        m_courseList.clear();
        const QJsonArray list =
            resObject->value(QStringLiteral("data")).toObject().value(QStringLiteral("list")).toArray();
        for (const QJsonValue &course : list)
            m_courseList.append(course.toObject());
    }
    rebuildCourseList();
}

void AirConfigDialog::rebuildCourseList()
{
    QListWidget *list = ui->listWidgetCourseSelector;
    list->clear();
    // A row is marked only when both course_id and period_id match the selected course, so two
    // periods of the same course are told apart.
    const QString selectedCourse =
        LiveCreateParams::valueText(m_selectedCourse.value(QStringLiteral("course_id")));
    const QString selectedPeriod =
        LiveCreateParams::valueText(m_selectedCourse.value(QStringLiteral("period_id")));
    for (const QJsonObject &course : qAsConst(m_courseList)) {
        auto *view = new CourseItemView(list);
        view->setCourse(course);
        view->setSelected(
            !m_selectedCourse.isEmpty() &&
            LiveCreateParams::valueText(course.value(QStringLiteral("course_id"))) == selectedCourse &&
            LiveCreateParams::valueText(course.value(QStringLiteral("period_id"))) == selectedPeriod);
        connect(view, &CourseItemView::clickedSelectedButtonOnCItemView, this,
                &AirConfigDialog::didClickedSelectedButtonOnCItemView);
        auto *item = new QListWidgetItem(list);
        // The row's own hint is taken before the style sheet sets its fonts: it is too short.
        item->setSizeHint(QSize(view->sizeHint().width(), CourseItemView::RowHeight));
        list->setItemWidget(item, view);
    }
    if (m_courseList.isEmpty())
        showTips(tr("No course found."));
    else
        hideTips();
}

void AirConfigDialog::didClickedSelectedButtonOnCItemView(CourseItemView *itemView)
{
    QListWidget *list = ui->listWidgetCourseSelector;
    for (int row = 0; row < list->count(); ++row) {
        // Rows are appended in m_courseList order, so the row index of the clicked view is also
        // its index in the list.
        if (list->itemWidget(list->item(row)) == itemView && row < m_courseList.size()) {
            selectCourse(m_courseList.at(row));
            break;
        }
    }
}

void AirConfigDialog::selectCourse(const QJsonObject &course)
{
    // Picking the same course again only returns to the class view, which keeps any title the user
    // edited.
    if (course == m_selectedCourse) {
        showClassView();
        return;
    }
    const bool first = m_selectedCourse.isEmpty();
    m_selectedCourse = course;
    const QString cover = course.value(QStringLiteral("cover")).toString();
    // The first course's cover becomes the broadcast's cover unless the user picks another picture.
    if (first && !cover.isEmpty())
        m_coverUrl = cover;
    // Every pick shows its cover on the label, but m_coverUrl keeps only the first one;
    // updateCover shows that address again on the next tab switch.
    if (!cover.isEmpty())
        ui->labelCover->setImageAddress(cover);
    const QString title = course.value(QStringLiteral("title")).toString();
    // The course title fills both the broadcast title and the class line.
    ui->textEditTitle->setPlainText(title);
    ui->lineEditClass->setText(title);
    hideTips();
    showClassView();
}

void AirConfigDialog::finishedGetCourseAdminUrl(int result, QJsonObject *resObject)
{
    // Any other answer leaves the address empty, and because the request is made only once per
    // dialog, the "more" link then does nothing.
    if (result == 1 && resObject)
        m_courseAdminUrl = resObject->value(QStringLiteral("data")).toString();
}

void AirConfigDialog::didClickedCourseMore()
{
    if (!m_courseAdminUrl.isEmpty())
        QDesktopServices::openUrl(QUrl(m_courseAdminUrl));
}

void AirConfigDialog::didClickedCopyButton()
{
    QApplication::clipboard()->setText(ui->lineEditPassword->text());
    QEToast::showToast(tr("Password copied"), this, 500);
}

bool AirConfigDialog::isPortrait() const
{
    LMRAppContext *app = m_services.context;
    if (!app || !app->appSettings())
        return false;
    // A missing context, missing settings or a missing key all count as landscape.
    return app->appSettings()->value(QStringLiteral("Output/Orientation"), false).toBool();
}

QString AirConfigDialog::memberId() const
{
    LMRUser *user = m_services.user->user();
    return user ? user->memberId() : QString();
}

bool AirConfigDialog::checkGamePushAction(QJsonObject &gameInfo)
{
    if (LiveConfigValidator::gameAllowed(gameInfo, isPortrait()))
        return true;
    LMRAlertDialog::alert(this, tr("Tips"),
                          tr("Current game is landscape only, please switch live mode in setting."));
    return false;
}

QString AirConfigDialog::tipsText() const
{
    // isVisibleTo(this) reports the tip correctly even before the dialog itself is shown.
    return ui->labelTips->isVisibleTo(this) ? ui->labelTips->text() : QString();
}

void AirConfigDialog::showTips(const QString &text)
{
    ui->labelTips->setText(text);
    ui->labelTips->show();
}

void AirConfigDialog::hideTips()
{
    ui->labelTips->hide();
}

bool AirConfigDialog::validate()
{
    // All inputs are gathered, including those of other kinds; the validator receives them
    // together with the kind.
    LiveConfigForm form;
    form.kind = liveKind();
    form.coins = ui->lineEditPaidCoins->text();
    form.courseSelected = !m_selectedCourse.isEmpty();
    form.password = ui->lineEditPassword->text();
    form.gameSelected = !m_selectedGame.isEmpty();
    form.game = m_selectedGame;
    form.portrait = isPortrait();
    form.title = ui->textEditTitle->toPlainText();

    const LiveConfigCheck check = LiveConfigValidator::validate(form);
    // There are three outcomes: pass, an inline tip under the form, or a modal alert. The texts
    // are translated here, in this dialog's context.
    switch (check.display) {
    case LiveConfigCheck::Passed:
        hideTips();
        return true;
    case LiveConfigCheck::Tips:
        showTips(tr(check.message));
        return false;
    case LiveConfigCheck::Alert:
        LMRAlertDialog::alert(this, tr(check.alertTitle), tr(check.message));
        return false;
    }
    // A display value outside the three cases counts as a failed check.
    return false;
}

void AirConfigDialog::setBusy(bool busy)
{
    // Cancel and close stay usable: a request that never answers must not lock the user in.
    m_busy = busy;
    ui->frameTab->setEnabled(!busy);
    ui->frameOptions->setEnabled(!busy);
    ui->buttonOK->setEnabled(!busy);
}

void AirConfigDialog::didClickedOK()
{
    // The busy check stops a second OK while the upload or the create request is in flight.
    if (m_busy || !validate())
        return;

    // Only a local picture without an address is uploaded, as a JPEG built in memory; creation
    // then continues in finishedUploadCover.
    if (m_coverUrl.isEmpty() && !m_coverPicture.isNull()) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        // An encoding failure raises an alert before busy is set, so the form stays editable.
        if (!buffer.open(QIODevice::WriteOnly) || !m_coverPicture.save(&buffer, "JPG")) {
            LMRAlertDialog::alert(this, tr("Error"), tr("Open image file failure."));
            return;
        }
        setBusy(true);
        m_services.api->uploadImage(memberId(), bytes, this,
                                    LMRApiRoute::replies(this, "finishedUploadCover", "errorUploadCover"));
        return;
    }
    createLive();
}

void AirConfigDialog::finishedUploadCover(int result, QJsonObject *resObject)
{
    // Any result other than 1 shows the platform's error message and releases busy.
    if (result != 1) {
        setBusy(false);
        LMRAlertDialog::alert(this, tr("Error"), LMRApiService::errorMessage(resObject));
        return;
    }
    const QString url = resObject ? resObject->value(QStringLiteral("data")).toString() : QString();
    if (url.isEmpty()) {
        // A success without an address leaves nothing to show the cover with.
        errorUploadCover();
        return;
    }
    // Because the address is stored, a second OK after a later create failure skips the upload.
    m_coverUrl = url;
    createLive();
}

void AirConfigDialog::errorUploadCover()
{
    setBusy(false);
    LMRAlertDialog::alert(this, tr("Error"), tr("Cover image upload failed."));
}

void AirConfigDialog::createLive()
{
    const QString member = memberId();
    // Busy is released here too, because the call may come from finishedUploadCover with the
    // dialog still busy.
    if (member.isEmpty()) {
        setBusy(false);
        LMRAlertDialog::alert(this, tr("Error"), tr("Create live failed."));
        return;
    }

    LiveCreateInput input;
    input.kind = liveKind();
    input.title = ui->textEditTitle->toPlainText();
    input.memberId = member;
    input.coverUrl = m_coverUrl;
    // The output size and orientation come from the context; without one they keep the input's
    // defaults.
    if (LMRAppContext *app = m_services.context)
        input.outputSize = app->outputResolution(&input.portrait);
    input.coins = ui->lineEditPaidCoins->text();
    input.course = m_selectedCourse;
    input.game = m_selectedGame;

    setBusy(true);
    m_services.api->createLiveVideoWithCategory(
        LiveCreateParams::build(input), this,
        [this](const LMRApiReply &reply) { didCreateLiveVideo(reply); });
}

void AirConfigDialog::didCreateLiveVideo(const LMRApiReply &reply)
{
    // A request that got no answer counts as a failed create.
    if (!reply.answered) {
        setBusy(false);
        LMRAlertDialog::alert(this, tr("Error"), tr("Create live failed."));
        return;
    }
    // A non-null broadcast accepts the dialog, and broadcast() then returns it.
    m_broadcast = LiveStartReply::started(m_services, reply, memberId());
    if (!m_broadcast.isNull()) {
        accept();
        return;
    }
    // On refusal the form is usable again; a non-empty answer from askAfterRefusal is sent as the
    // scid to finish, and an empty answer ends the flow here.
    setBusy(false);
    const QString running = LiveStartReply::askAfterRefusal(m_services, reply.result, reply.body, Context);
    if (running.isEmpty())
        return;
    // The dialog stays open while the running broadcast is finished; the user presses OK again
    // afterwards.
    m_services.api->finishLiveVideo(
        {{QStringLiteral("memberid"), memberId()}, {QStringLiteral("scid"), running}}, this,
        [this](const LMRApiReply &reply) { didFinishRunningLive(reply); });
}

void AirConfigDialog::didFinishRunningLive(const LMRApiReply &reply)
{
    // Without an answer, m_finishedRunning stays false.
    if (!reply.answered)
        return;
    // The flag is set for any answered reply, whatever it says; the signal is emitted only when
    // takeFinished reports the broadcast as finished.
    m_finishedRunning = true;
    bool finished = false;
    const QJsonObject figures = LiveStartReply::takeFinished(reply, this, Context, &finished);
    if (finished)
        emit finishedRunningLive(figures);
}

void AirConfigDialog::didClickedCancel()
{
    // Rejecting leaves m_broadcast null.
    reject();
}

bool AirConfigDialog::eventFilter(QObject *watched, QEvent *event)
{
    if ((watched == this || watched == ui->textEditTitle) && event->type() == QEvent::KeyPress) {
        // Return neither breaks the title's line nor presses a button; keypad Enter is left alone.
        auto *key = static_cast<QKeyEvent *>(event);
        // Returning true consumes the key before the title edit or the dialog's default button can
        // act on it.
        if (key->key() == Qt::Key_Return) {
            key->ignore();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void AirConfigDialog::mousePressEvent(QMouseEvent *event)
{
    // Each mouse event goes to QENCHandler first and then to the default handling.
    mousePress(event);
    QDialog::mousePressEvent(event);
}

void AirConfigDialog::mouseMoveEvent(QMouseEvent *event)
{
    mouseMove(event);
    QDialog::mouseMoveEvent(event);
}

void AirConfigDialog::mouseReleaseEvent(QMouseEvent *event)
{
    mouseRelease(event);
    QDialog::mouseReleaseEvent(event);
}
