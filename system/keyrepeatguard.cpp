#include "keyrepeatguard.h"

#include <QCoreApplication>
#include <QKeyEvent>

KeyRepeatGuard::KeyRepeatGuard(QObject *parent) : QObject(parent)
{
}

void KeyRepeatGuard::install(QObject *owner)
{
    if (QCoreApplication *app = QCoreApplication::instance())
        app->installEventFilter(new KeyRepeatGuard(owner));
}

bool KeyRepeatGuard::guarded(int key)
{
    return key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_Z;
}

bool KeyRepeatGuard::isRepeat(const QKeyEvent *press) const
{
    if (press->isAutoRepeat())
        return true;
    // X stamps a repeat's release and press with one time, and repeats
    // start only after the repeat delay. Events made up in one go (tests,
    // input tools) may share a time too, but within a few milliseconds of
    // the press before. Time 0 is an event without a time.
    const ulong time = press->timestamp();
    return time != 0 && time == m_releasedAt.value(press->key(), 0)
            && time - m_pressedAt.value(press->key(), 0) >= minimumRepeatDelay;
}

void KeyRepeatGuard::notePress(const QKeyEvent *press)
{
    m_pressedAt.insert(press->key(), press->timestamp());
}

bool KeyRepeatGuard::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::ShortcutOverride: {
        auto *key = static_cast<QKeyEvent *>(event);
        if (!guarded(key->key()))
            break;
        if (isRepeat(key)) {
            // Accepted: the focus object takes the key, no shortcut fires.
            key->accept();
            return true;
        }
        notePress(key);
        break;
    }
    case QEvent::KeyRelease: {
        auto *key = static_cast<QKeyEvent *>(event);
        if (guarded(key->key()))
            m_releasedAt.insert(key->key(), key->timestamp());
        break;
    }
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}
