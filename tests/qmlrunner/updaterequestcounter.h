#pragma once

#include <QObject>
#include <QPointer>
#include <QWindow>

// Test-only QML type (module Countproof.Testing 1.0, UpdateRequestCounter)
// that counts the repaint requests (QEvent::UpdateRequest) that reach a
// window, whether or not the window then has anything new to draw.
class UpdateRequestCounter : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QWindow *window READ window WRITE setWindow NOTIFY windowChanged)
    Q_PROPERTY(int count READ count WRITE setCount NOTIFY countChanged)

public:
    explicit UpdateRequestCounter(QObject *parent = nullptr);

    QWindow *window() const { return m_window; }
    void setWindow(QWindow *window);
    int count() const { return m_count; }
    void setCount(int count);

signals:
    void windowChanged();
    void countChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<QWindow> m_window;
    int m_count = 0;
};
