// The window's frame control: it gives the window its title text. It draws nothing of its own;
// the frame is the platform's.
#pragma once

#include <QObject>
#include <QString>

class QWidget;

namespace kit {

class WindowSkin : public QObject {
    Q_OBJECT
public:
    explicit WindowSkin(QWidget *window);

    QString title() const;
    void setTitle(const QString &title);

private:
    QWidget *window_;
};

} // namespace kit
