#pragma once

#include <QJsonObject>
#include <QWidget>

class QELabel;
class QLabel;

// One game in the game picker: its icon and its title.
class GameItemView : public QWidget
{
    Q_OBJECT

public:
    static constexpr int RowHeight = 48;

    explicit GameItemView(const QJsonObject &game, QWidget *parent = nullptr);

private:
    QELabel *m_labelIcon;
    QLabel *m_labelTitle;
};
