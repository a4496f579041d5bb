#pragma once
// The splash window shown while the database is reached and the tables are opened.
#include <QWidget>

class QLabel;

namespace quelvara {

class TFrmSplash : public QWidget {
    Q_OBJECT
public:
    explicit TFrmSplash(QWidget *parent = nullptr);

    QString status() const;
    // Changes the status line and repaints at once.
    void setStatus(const QString &text);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QLabel *m_status;
};

} // namespace quelvara
