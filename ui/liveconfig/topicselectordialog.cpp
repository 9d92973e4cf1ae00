/*
 * Runs the topic picker. exec() asks TopicPager for the first request, and the matching API call's
 * reply is routed by slot name to finishedGetRankTopics or finishedSearchTopics. Those slots let
 * the pager update its page state, then append one TopicItemView per topic to the list. Scrolling
 * near the bottom asks for the next page, and a search clears the list and restarts the pager.
 * While a request is out, the pager's loading flag makes further asks do nothing until a reply or
 * errorGetTopics clears it. The chosen topic is kept by hand in m_topic, which OK requires to be
 * non-empty.
 */
#include "topicselectordialog.h"

#include "lmralertdialog.h"
#include "lmrapiroute.h"
#include "lmrapiservice.h"
#include "lmrusercontext.h"
#include "qedialogs.h"
#include "topicitemview.h"
#include "ui_topicselectordialog.h"

#include <QListWidget>
#include <QScrollBar>

TopicSelectorDialog::TopicSelectorDialog(const LMRWindowServices &services, QWidget *parent)
    : QDialog(parent), ui(new Ui::TopicSelectorDialog), m_services(services)
{
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    setStyleSheet(QEDialogs::readTextFile(QStringLiteral(":/skin/topicselectordialog.qss")));
    ui->setupUi(this);
    setTarget(this);
    setDragArea(ui->frameTitleBar);

    // Tags flow left to right and wrap, like words.
    ui->listWidget->setViewMode(QListView::IconMode);
    ui->listWidget->setFlow(QListView::LeftToRight);
    ui->listWidget->setWrapping(true);
    ui->listWidget->setResizeMode(QListView::Adjust);
    ui->listWidget->setMovement(QListView::Static);
    ui->listWidget->setSpacing(4);
    ui->listWidget->setSelectionMode(QAbstractItemView::SingleSelection);
    ui->listWidget->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ui->labelNoResult->hide();
    ui->frameNoResult->hide();
    // Search starts disabled, and didLiveTopicChanged enables it only for non-empty text. That
    // leaves returnPressed as the one way to search with empty text, which restarts the ranked
    // list instead of searching.
    ui->buttonSearch->setEnabled(false);

    connect(ui->buttonOK, SIGNAL(clicked()), this, SLOT(didClickedOK()));
    connect(ui->buttonCancel, SIGNAL(clicked()), this, SLOT(didClickedCancel()));
    connect(ui->buttonClose, SIGNAL(clicked()), this, SLOT(didClickedCancel()));
    connect(ui->buttonSearch, SIGNAL(clicked()), this, SLOT(didClickedSearch()));
    connect(ui->lineEditTopic, SIGNAL(returnPressed()), this, SLOT(didClickedSearch()));
    connect(ui->lineEditTopic, SIGNAL(textChanged(QString)), this, SLOT(didLiveTopicChanged()));
    connect(ui->listWidget, SIGNAL(itemSelectionChanged()), this, SLOT(didItemSelectionChanged()));
    connect(ui->listWidget->verticalScrollBar(), SIGNAL(valueChanged(int)), this,
            SLOT(didScrollBarValueChanged(int)));
}

TopicSelectorDialog::~TopicSelectorDialog()
{
    delete ui;
}

int TopicSelectorDialog::exec()
{
    // The first page is asked for before the event loop starts, so its reply fills the list while
    // the dialog is up.
    loadNextPage();
    return QDialog::exec();
}

void TopicSelectorDialog::loadNextPage()
{
    LMRUser *user = m_services.user->user();
    // Without a signed-in user nothing is asked, and the pager is not marked loading, because
    // next() has not been called yet.
    if (!user)
        return;
    TopicPager::Request request;
    // next() also sets the pager's loading flag, so every later call here returns at this line
    // until a reply slot or errorGetTopics clears it.
    if (!m_pager.next(&request))
        return;
    // Both routes share errorGetTopics, which frees the pager whichever kind of request failed.
    const LMRApiCallbacks callbacks =
        request.search ? LMRApiRoute::replies(this, "finishedSearchTopics", "errorGetTopics")
                       : LMRApiRoute::replies(this, "finishedGetRankTopics", "errorGetTopics");
    if (request.search)
        m_services.api->searchTopics(user->memberId(), request.key, request.page, request.limit, this,
                                     callbacks);
    else
        m_services.api->getRankTopics(user->memberId(), request.page, request.limit, this, callbacks);
}

QStringList TopicSelectorDialog::topics() const
{
    QStringList list;
    for (int row = 0; row < ui->listWidget->count(); ++row) {
        // Rows without a TopicItemView are skipped, so the result lists only the tags that were
        // appended.
        if (auto *view = qobject_cast<TopicItemView *>(ui->listWidget->itemWidget(ui->listWidget->item(row))))
            list.append(view->topic());
    }
    return list;
}

void TopicSelectorDialog::didScrollBarValueChanged(int value)
{
    // For example, with a scroll maximum of 500, a value of 495 leaves 5, which is under
    // ScrollMargin (10), so the next page is asked for.
    if (TopicPager::nearEnd(ui->listWidget->verticalScrollBar()->maximum(), value))
        loadNextPage();
}

void TopicSelectorDialog::didLiveTopicChanged()
{
    ui->buttonSearch->setEnabled(!ui->lineEditTopic->text().isEmpty());
}

void TopicSelectorDialog::didClickedSearch()
{
    m_topic.clear();
    ui->listWidget->clear();
    // A non-empty text makes the next request a one-page search; an empty text goes back to ranked
    // pages from page 1.
    m_pager.restart(ui->lineEditTopic->text());
    loadNextPage();
}

void TopicSelectorDialog::appendTopics(const QStringList &topics)
{
    // Filling the list moves the scroll bar: that must not ask for the next page on its own.
    QSignalBlocker blocker(ui->listWidget->verticalScrollBar());
    for (const QString &topic : topics) {
        auto *view = new TopicItemView(topic);
        // The widget ignores the mouse, so clicks select the list item itself and reach
        // didItemSelectionChanged.
        view->setAttribute(Qt::WA_TransparentForMouseEvents);
        auto *item = new QListWidgetItem(ui->listWidget);
        // The item takes the tag's own size, so the wrapping icon flow lays tags out by their
        // width.
        item->setSizeHint(view->sizeHint());
        ui->listWidget->setItemWidget(item, view);
    }
}

void TopicSelectorDialog::showNoResult(bool none)
{
    ui->labelNoResult->setVisible(none);
    ui->frameNoResult->setVisible(none);
    ui->listWidget->setVisible(!none);
    // On an empty result the list is hidden and OK reads "Add".
    ui->buttonOK->setText(none ? tr("Add") : tr("Confirm"));
}

void TopicSelectorDialog::finishedGetRankTopics(int result, QJsonObject *resObject)
{
    // A missing reply object counts as an empty one. With result 1 it is then accepted with no
    // topics, and the pager marks the end because the list is empty.
    const TopicPager::Page page = m_pager.takeRankPage(result, resObject ? *resObject : QJsonObject());
    if (!page.accepted)
        return;
    appendTopics(page.topics);
    // Ranked pages add to the whole list, so the panel is judged on the total count: an empty last
    // page does not hide the earlier topics.
    showNoResult(ui->listWidget->count() == 0);
}

void TopicSelectorDialog::finishedSearchTopics(int result, QJsonObject *resObject)
{
    const TopicPager::Page page = m_pager.takeSearchPage(result, resObject ? *resObject : QJsonObject());
    if (!page.accepted) {
        showNoResult(true);
        // A refused search shows the no-result panel with the searched text as its label.
        ui->labelNoResult->setText(m_pager.searchContent());
        return;
    }
    appendTopics(page.topics);
    // Nothing found: offer to add the typed topic instead of an empty list to confirm.
    showNoResult(page.topics.isEmpty());
}

void TopicSelectorDialog::errorGetTopics()
{
    // Nothing arrived: the next scroll or search may ask again.
    m_pager.takeRankPage(-1, QJsonObject());
}

void TopicSelectorDialog::didItemSelectionChanged()
{
    QListWidgetItem *current = ui->listWidget->currentItem();
    m_topic.clear();
    for (int row = 0; row < ui->listWidget->count(); ++row) {
        QListWidgetItem *item = ui->listWidget->item(row);
        auto *view = qobject_cast<TopicItemView *>(ui->listWidget->itemWidget(item));
        if (!view)
            continue;
        // A row counts only when it is both current and selected, so clearing the selection leaves
        // m_topic empty.
        const bool selected = item == current && item->isSelected();
        view->setSelected(selected);
        if (selected)
            m_topic = view->topic();
    }
}

void TopicSelectorDialog::didClickedOK()
{
    // A topic comes from a row of the list: "Add" on an empty list asks for one as "Confirm" does.
    if (!m_topic.isEmpty()) {
        // Acceptance leaves the selected row's text in topic() for the caller.
        accept();
        return;
    }
    LMRAlertDialog::alert(this, tr("Tips"), tr("Please select topic."));
}

void TopicSelectorDialog::didClickedCancel()
{
    reject();
}

void TopicSelectorDialog::mousePressEvent(QMouseEvent *event)
{
    mousePress(event);
    QDialog::mousePressEvent(event);
}

void TopicSelectorDialog::mouseMoveEvent(QMouseEvent *event)
{
    mouseMove(event);
    QDialog::mouseMoveEvent(event);
}

void TopicSelectorDialog::mouseReleaseEvent(QMouseEvent *event)
{
    mouseRelease(event);
    QDialog::mouseReleaseEvent(event);
}
