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

private:
    QQmlEngine *m_engine;
};
