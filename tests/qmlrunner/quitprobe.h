#pragma once

#include <QObject>

// Test-only singleton (module Countproof.Testing 1.0, QuitProbe) that counts
// the engine's quit requests (Qt.quit()), which the test runner itself
// ignores, so that a test can see that the program would have ended.
class QuitProbe : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int quitCount READ quitCount NOTIFY quitCountChanged)

public:
    int quitCount() const { return m_quitCount; }
    void recordQuit();

signals:
    void quitCountChanged();

private:
    int m_quitCount = 0;
};
