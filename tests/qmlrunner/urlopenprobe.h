#pragma once

#include <QObject>
#include <QStringList>
#include <QUrl>

// Test-only singleton (module Countproof.Testing 1.0, UrlOpenProbe): from
// its first use on, the files and folders that the program asks the desktop
// to open (Qt.openUrlExternally with a file URL) are recorded here, as local
// paths, instead of starting a file manager.
class UrlOpenProbe : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QStringList opened READ opened NOTIFY openedChanged)

public:
    explicit UrlOpenProbe(QObject *parent = nullptr);
    ~UrlOpenProbe() override;

    QStringList opened() const { return m_opened; }
    Q_INVOKABLE void clear();

public slots:
    void openUrl(const QUrl &url);

signals:
    void openedChanged();

private:
    QStringList m_opened;
};
