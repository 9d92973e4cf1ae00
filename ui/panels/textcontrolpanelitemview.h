#pragma once

#include <QWidget>

class QLabel;
class QPushButton;

// One row of the text panel: a text source's name with show/hide, Edit and Remove.
class TextControlPanelItemView : public QWidget
{
    Q_OBJECT

public:
    explicit TextControlPanelItemView(const QString &sourceName, QWidget *parent = nullptr);

    QString sourceName() const { return m_sourceName; }
    // "Hide" while the source is shown, "Show" while it is hidden.
    void setSourceShown(bool shown);
    bool isSourceShown() const;

signals:
    void clickedVisibleButtonOnTCPItemView(TextControlPanelItemView *view);
    void clickedEditButtonOnTCPItemView(TextControlPanelItemView *view);
    void clickedRemoveButtonOnTCPItemView(TextControlPanelItemView *view);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void elideName();

    QString m_sourceName;
    QLabel *m_name = nullptr;
    QPushButton *m_visible = nullptr;
    QPushButton *m_edit = nullptr;
    QPushButton *m_remove = nullptr;
};
