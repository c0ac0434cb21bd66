import QtQuick 2.0

// Time and timers for the session stage that move only when the test says
// so: `advance(ms)` runs the timers that fall due, in time order.
QtObject {
    property real time: 1000000
    property var timers: []
    property int lastId: 0

    function now() { return time; }

    function setTimeout(timeout, callback) {
        lastId++;
        timers.push({ id: lastId, at: time + timeout, callback: callback });
        return lastId;
    }

    function clearTimeout(id) {
        timers = timers.filter(function (timer) { return timer.id !== id; });
    }

    function advance(ms) {
        var end = time + ms;
        for (;;) {
            var due = timers.filter(function (timer) { return timer.at <= end; });
            if (due.length === 0)
                break;
            due.sort(function (a, b) { return a.at - b.at; });
            var timer = due[0];
            clearTimeout(timer.id);
            time = timer.at;
            timer.callback();
        }
        time = end;
    }
}
