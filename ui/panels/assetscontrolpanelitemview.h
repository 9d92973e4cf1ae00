#pragma once

#include <QWidget>

class QELabel;
class QLabel;

// One row of the assets list: a source's name with show/hide, up, down and remove.
class AssetsControlPanelItemView : public QWidget
{
    Q_OBJECT

public:
    static const int RowHeight = 33;

    explicit AssetsControlPanelItemView(const QString &sourceName, QWidget *parent = nullptr);

    QString sourceName() const { return m_sourceName; }
    // "Hide" while the source is shown, "Show" while it is hidden.
    void setSourceShown(bool shown);
    bool isSourceShown() const;

signals:
    void clickedVisibleButtonOnACPItemView(AssetsControlPanelItemView *view);
    void clickedOrderUpButtonOnACPItemView(AssetsControlPanelItemView *view);
    void clickedOrderDownButtonOnACPItemView(AssetsControlPanelItemView *view);
    void clickedRemoveButtonOnACPItemView(AssetsControlPanelItemView *view);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void elideName();

    QString m_sourceName;
    QLabel *m_name = nullptr;
    QELabel *m_show = nullptr;
};
