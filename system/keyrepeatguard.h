#pragma once

#include <QHash>
#include <QObject>

class QKeyEvent;

// An application-wide filter that keeps the key repeat of a held key away
// from the shortcuts of the keys that must act once per press (counting one
// person, undo). Qt marks a repeat as such only where the platform says so;
// the X server's own repeat arrives as a release and a press with the same
// server time, which Qt's X plug-in mostly passes on unmarked (it looks for
// the press only among the events already read). A repeat found either way
// has its shortcut overridden, so the shortcut does not fire; the key event
// then goes to the focus item, which ignores it.
class KeyRepeatGuard : public QObject
{
public:
    explicit KeyRepeatGuard(QObject *parent = nullptr);

    // Installs one guard on the application, owned by `owner`.
    static void install(QObject *owner);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    static bool guarded(int key);
    bool isRepeat(const QKeyEvent *press) const;
    void notePress(const QKeyEvent *press);

    // Shorter than any keyboard's repeat delay (X: 660 ms; desktops let it
    // go down to some 150 ms).
    static constexpr ulong minimumRepeatDelay = 100;

    // Per key, the time of its last release and of its last press that was
    // no repeat (0: none known).
    QHash<int, ulong> m_releasedAt;
    QHash<int, ulong> m_pressedAt;
};
