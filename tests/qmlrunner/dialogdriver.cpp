#include "dialogdriver.h"

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QQmlEngine>
#include <QWindow>
#include <QtDebug>

namespace {

void registerDialogDriver()
{
    qmlRegisterSingletonType<DialogDriver>(
        "Countproof.Testing", 1, 0, "DialogDriver",
        [](QQmlEngine *, QJSEngine *) -> QObject * { return new DialogDriver(); });
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(registerDialogDriver)

DialogDriver::DialogDriver(QObject *parent)
    : QObject(parent)
{
    // The dialogs' own event loops run this timer while they are open.
    m_timer.setInterval(30);
    connect(&m_timer, &QTimer::timeout, this, &DialogDriver::poll);
    m_timer.start();
}

void DialogDriver::choose(const QStringList &files)
{
    m_answers.enqueue(files);
    emit handledChanged();
}

void DialogDriver::cancelNext()
{
    choose(QStringList());
}

void DialogDriver::reset()
{
    m_answers.clear();
    m_handled.clear();
    emit handledChanged();
}

void DialogDriver::poll()
{
    QWidget *modal = QApplication::activeModalWidget();
    if (!modal || !modal->isVisible())
        return;
    if (auto *dialog = qobject_cast<QFileDialog *>(modal)) {
        // Answer once the dialog is on screen, as a user would; a dialog
        // that is never exposed is answered after a while all the same.
        QWindow *window = dialog->windowHandle();
        if (window && !window->isExposed() && ++m_unexposedPolls < 50)
            return;
        m_unexposedPolls = 0;
        answer(dialog);
        return;
    }
    // A refused answer (a missing file, an overwrite question) would block
    // the test behind a message box.
    if (auto *box = qobject_cast<QMessageBox *>(modal)) {
        qWarning() << "DialogDriver: dismissed message box:" << box->text();
        box->reject();
    }
}

void DialogDriver::answer(QFileDialog *dialog)
{
    auto *nameEdit = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    const bool expected = !m_answers.isEmpty();
    const QStringList files = expected ? m_answers.dequeue() : QStringList();

    QVariantMap entry;
    entry.insert(QStringLiteral("title"), dialog->windowTitle());
    entry.insert(QStringLiteral("directory"), dialog->directory().absolutePath());
    entry.insert(QStringLiteral("fileName"), nameEdit ? nameEdit->text() : QString());
    entry.insert(QStringLiteral("save"), dialog->acceptMode() == QFileDialog::AcceptSave);
    entry.insert(QStringLiteral("chosen"), files);
    entry.insert(QStringLiteral("expected"), expected);
    emit fileDialogShown(entry);
    m_handled.append(entry);
    emit handledChanged();

    if (!expected)
        qWarning() << "DialogDriver: no answer queued for" << dialog->windowTitle() << "- cancelled";
    if (files.isEmpty() || !nameEdit) {
        dialog->reject();
        return;
    }
    // The name field takes several files as a list of quoted paths.
    QStringList quoted;
    for (const QString &file : files)
        quoted.append(QLatin1Char('"') + file + QLatin1Char('"'));
    nameEdit->setText(files.size() == 1 ? files.first() : quoted.join(QLatin1Char(' ')));
    // QFileDialog::accept() checks the typed names as the OK button does.
    static_cast<QDialog *>(dialog)->accept();
    if (dialog->isVisible()) {
        qWarning() << "DialogDriver: the dialog refused" << files;
        dialog->reject();
    }
}
