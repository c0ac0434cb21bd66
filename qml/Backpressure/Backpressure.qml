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

        // A timer never outlives its owner.
        var cleanup = function () { clearTimeout(tid); };
        owner.Component.onDestruction.connect(cleanup);

        var timer = Qt.createQmlObject(
                    "import QtQuick 2.0; Timer {running: false; repeat: false; interval: "
                    + timeout + "}", backpressure, "setTimeout");
        timer.triggered.connect(function () {
            callback();
            timer.destroy();
            try {
                owner.Component.onDestruction.disconnect(cleanup);
            } catch (e) {
                // The owner is already on its way out.
            }
            delete _timers[tid];
        });
        timer.start();
        _timers[tid] = timer;
        return tid;
    }

    function clearTimeout(timerId) {
        if (!_timers.hasOwnProperty(timerId))
            return;
        var timer = _timers[timerId];
        timer.stop();
        timer.destroy();
        delete _timers[timerId];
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
