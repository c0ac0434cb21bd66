#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

// QML singleton `File`: the file dialogs, the folder videos were last opened
// from, the default export folder and writing a text file.
class File : public QObject
{
    Q_OBJECT
    // Spelled so: QML reads this name.
    Q_PROPERTY(QString lastOpenVideoFilder READ lastOpenVideoFilder NOTIFY lastOpenVideoFolderChanged)

public:
    explicit File(QObject *parent = nullptr);

    QString lastOpenVideoFilder() const;

    // Open dialogs start in the first movies location when `dir` is empty.
    // The single-file one records the chosen file, the multi-file one the
    // folder of the first chosen file.
    Q_INVOKABLE QString getOpenVideoFileName(const QString &caption, const QString &dir,
                                             const QString &filter);
    Q_INVOKABLE QStringList getOpenVideoFileNames(const QString &caption, const QString &dir,
                                                  const QString &filter);
    Q_INVOKABLE QString getSaveFileName(const QString &caption, const QString &dir, const QString &filter);

    // "Validation result" in the documents location, created if missing.
    Q_INVOKABLE QString prepareDefaultExportFolder();

    // Writes `content` as UTF-8 to `file` (a path or file URL). Returns "" on
    // success, else the error text; on failure the file is left as it was.
    Q_INVOKABLE QString save(const QString &file, const QString &content);

    Q_INVOKABLE QString pwd();
    Q_INVOKABLE QString pwdUrl();
    Q_INVOKABLE QString applicationDirPath();

signals:
    void lastOpenVideoFolderChanged();

private:
    QString m_lastOpenVideoFolder;
};
