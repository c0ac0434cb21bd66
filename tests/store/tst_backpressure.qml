import QtQuick 2.0
import QtTest 1.2
import Backpressure 1.0

// Owner-bound timers, throttle and debounce.
TestCase {
    name: "Backpressure"

    Component {
        id: ownerComponent
        Item {}
    }

    function test_timeoutFiresOnceAndIdsCount() {
        var counter = { fired: 0 };
        var first = Backpressure.setTimeout(null, 10, function () { counter.fired++; });
        var second = Backpressure.setTimeout(null, 10, function () { counter.fired++; });
        compare(second, first + 1);
        tryCompare(counter, "fired", 2);
        wait(50);
        compare(counter.fired, 2);
    }

    function test_clearTimeoutCancelsAndIgnoresUnknownIds() {
        var fired = false;
        var tid = Backpressure.setTimeout(null, 20, function () { fired = true; });
        Backpressure.clearTimeout(tid);
        Backpressure.clearTimeout(tid);
        Backpressure.clearTimeout(999999);
        wait(80);
        verify(!fired);
    }

    function test_timerDiesWithItsOwner() {
        var owner = createTemporaryObject(ownerComponent, this);
        var fired = false;
        Backpressure.setTimeout(owner, 50, function () { fired = true; });
        var otherOwner = createTemporaryObject(ownerComponent, this);
        var alsoFired = false;
        Backpressure.setTimeout(otherOwner, 50, function () { alsoFired = true; });
        owner.destroy();
        otherOwner.destroy();
        wait(150);
        verify(!fired);
        verify(!alsoFired);
    }

    function test_oneInTimeRunsTheFirstCallAndDropsTheRest() {
        var calls = [];
        var throttled = Backpressure.oneInTime(null, 200, function (x) { calls.push(x); });
        throttled(1);
        throttled(2);
        throttled(3);
        compare(calls, [1]);
        wait(300);
        throttled(4);
        // After the window a call runs again at once.
        compare(calls, [1, 4]);
    }

    function test_debounceRunsOnceAfterTheLastCallWithItsArguments() {
        var calls = [];
        var debounced = Backpressure.debounce(null, 300, function (x) { calls.push(x); });
        debounced("a");
        wait(100);
        debounced("b");
        wait(100);
        debounced("c");
        wait(150);
        compare(calls, []);
        tryCompare(calls, "length", 1, 1000);
        compare(calls, ["c"]);
    }
}
