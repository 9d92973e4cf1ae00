#pragma once

#include <QJsonObject>
#include <QWidget>

class QLabel;
class QPushButton;

// One course period in the class-live course list: its title, its start time and a round button
// that picks it.
class CourseItemView : public QWidget
{
    Q_OBJECT

public:
    static constexpr int RowHeight = 56;

    explicit CourseItemView(QWidget *parent = nullptr);

    void setCourse(const QJsonObject &course);
    QJsonObject course() const { return m_course; }
    void setSelected(bool selected);
    bool isSelected() const;

signals:
    void clickedSelectedButtonOnCItemView(CourseItemView *itemView);

public slots:
    void didClickedSelectedButton();

private:
    QLabel *m_labelTitle;
    QLabel *m_labelTime;
    QPushButton *m_buttonSelected;
    QJsonObject m_course;
};
