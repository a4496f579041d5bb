#pragma once
// The window colours of the mail merge windows: sky blue, and money green for the progress window.
#include <QColor>
#include <QPalette>
#include <QWidget>

namespace quelvara::mailing {

inline const QColor SkyBlue(166, 202, 240);
inline const QColor MoneyGreen(192, 220, 192);

inline void paintBackground(QWidget *window, const QColor &colour)
{
    QPalette look = window->palette();
    look.setColor(QPalette::Window, colour);
    window->setPalette(look);
    window->setAutoFillBackground(true);
}

} // namespace quelvara::mailing
