#pragma once

#include <QObject>

class QQmlEngine;

// Test-only singleton (module Countproof.Testing 1.0, ProgramHost): what the
// program's host does after it has loaded the root document, for tests that
// load that document themselves.
class ProgramHost : public QObject
{
    Q_OBJECT

public:
    explicit ProgramHost(QQmlEngine *engine) : m_engine(engine) {}

    // Stamps the release version into StoreProvider, as the host does.
    Q_INVOKABLE void finishLoading();
    // Forgets what an earlier program of the same test folder remembered
    // (preferences, window geometry), so that each starts as on a first run.
    Q_INVOKABLE void forgetRememberedSettings();

private:
    QQmlEngine *m_engine;
};
