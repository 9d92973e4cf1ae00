#pragma once

#include <QWidget>

class QLabel;

// One topic in the topic picker: a tag with the topic text and a check mark when it is selected.
class TopicItemView : public QWidget
{
    Q_OBJECT

public:
    static constexpr int ItemWidth = 180;
    static constexpr int ItemHeight = 32;
    static const char *const NormalStyle;
    static const char *const SelectedStyle;

    explicit TopicItemView(const QString &topic, QWidget *parent = nullptr);

    QString topic() const { return m_topic; }
    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }
    QSize sizeHint() const override { return QSize(ItemWidth, ItemHeight); }

private:
    QString m_topic;
    QLabel *m_labelTag;
    QLabel *m_labelSelected;
    bool m_selected = false;
};
