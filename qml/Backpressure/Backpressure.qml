pragma Singleton
import QtQuick 2.0

// Owner-bound timeouts, a throttle and a debounce for QML code.
Item {
    id: backpressure

    property var _timers: ({})
    property int _nextId: 0

    function setTimeout(owner, timeout, callback) {
        var tid = ++_nextId;
        if (!owner)
            owner = backpressure;

        // A timer never outlives its owner. The owner's own Component
        // attachment only reports its destruction when the owner declared a
        // handler for it, so a child guard object reports it instead.
        var cleanup = function () { clearTimeout(tid); };
        var guard = Qt.createQmlObject(
                    "import QtQuick 2.0; QtObject { signal ownerGone(); Component.onDestruction: ownerGone() }",
                    owner, "setTimeout");
        guard.ownerGone.connect(cleanup);

        var timer = Qt.createQmlObject(
                    "import QtQuick 2.0; Timer {running: false; repeat: false; interval: "
                    + timeout + "}", backpressure, "setTimeout");
        timer.triggered.connect(function () {
            callback();
            timer.destroy();
            guard.ownerGone.disconnect(cleanup);
            guard.destroy();
            delete _timers[tid];
        });
        timer.start();
        _timers[tid] = { timer: timer, guard: guard };
        return tid;
    }

    function clearTimeout(timerId) {
        if (!_timers.hasOwnProperty(timerId))
            return;
        var entry = _timers[timerId];
        delete _timers[timerId];
        entry.timer.stop();
        entry.timer.destroy();
        entry.guard.destroy();
    }

    // The first call runs at once; further calls within `duration` are dropped.
    function oneInTime(owner, duration, callback) {
        var pending = false;
        return function () {
            if (pending)
                return;
            pending = true;
            callback.apply(null, arguments);
            setTimeout(owner, duration, function () { pending = false; });
        };
    }

    // Runs once, `duration` after the last call of a burst, with its arguments.
    function debounce(owner, duration, callback) {
        var tid = 0;
        var lastArguments;
        return function () {
            lastArguments = arguments;
            if (tid)
                clearTimeout(tid);
            tid = setTimeout(owner, duration, function () {
                tid = 0;
                callback.apply(null, lastArguments);
            });
        };
    }
}
