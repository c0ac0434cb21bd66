#pragma once

#include <QObject>
#include <QQueue>
#include <QStringList>
#include <QTimer>
#include <QVariantList>

class QFileDialog;

// Test-only singleton (module Countproof.Testing 1.0, DialogDriver) that
// answers the real, modal Qt file dialogs which the program's services open.
// Answers are queued before the action that opens the dialog; while the
// dialog runs its own event loop, a timer finds it and chooses the queued
// files or cancels. A dialog that finds no queued answer is cancelled, so a
// test never hangs on it.
class DialogDriver : public QObject
{
    Q_OBJECT
    // One map per dialog handled, in order: "title", "directory" (the folder
    // it showed), "fileName" (the proposed name in its name field), "save"
    // (a save dialog), "chosen" (the answer; empty when cancelled) and
    // "expected" (false when no answer was queued for it).
    Q_PROPERTY(QVariantList handled READ handled NOTIFY handledChanged)
    Q_PROPERTY(int pendingAnswers READ pendingAnswers NOTIFY handledChanged)

public:
    explicit DialogDriver(QObject *parent = nullptr);

    // The next file dialog chooses these files (absolute paths); an empty
    // list cancels it.
    Q_INVOKABLE void choose(const QStringList &files);
    Q_INVOKABLE void cancelNext();
    // Forgets queued answers and the history.
    Q_INVOKABLE void reset();

    QVariantList handled() const { return m_handled; }
    int pendingAnswers() const { return m_answers.size(); }

signals:
    void handledChanged();
    // Emitted while the dialog is open, before it is answered: a handler
    // sees the program's state at the moment the dialog appeared.
    void fileDialogShown(const QVariantMap &dialog);

private:
    void poll();
    void answer(QFileDialog *dialog);

    QQueue<QStringList> m_answers;
    QVariantList m_handled;
    QTimer m_timer;
    int m_unexposedPolls = 0;
};
