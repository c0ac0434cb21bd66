import QtQuick 2.0
import QtTest 1.2
import Future 1.0
import QuickFuture 1.0 as QF
import Countproof.Testing 1.0

// The Future singleton, driven through futures of the test service.
TestCase {
    name: "Future"

    QtObject {
        id: target
        property bool done: true
        property bool other: true
        property bool isRunning: false
    }

    function init() {
        target.done = true;
        target.other = true;
        target.isRunning = false;
    }

    function test_onFinished_of_a_finished_future_waits_for_the_event_loop() {
        var values = [];
        var f = TestFutures.finishedInt([7, 8]);
        Future.onFinished(f, function (value) { values.push(value); });
        compare(values, []);
        tryCompare(values, "length", 1);
        compare(values, [7]);
    }

    function test_onFinished_of_a_pending_future_runs_when_it_finishes() {
        var values = [];
        var f = TestFutures.pendingInt();
        Future.onFinished(f, function (value) { values.push(value); });
        TestFutures.report(5);
        wait(0);
        compare(values, []);
        TestFutures.finish();
        tryCompare(values, "length", 1);
        compare(values, [5]);
    }

    function test_callback_not_callable() {
        var f = TestFutures.finishedInt([1]);
        ignoreWarning("Future.onFinished: Callback is not callable");
        Future.onFinished(f, 42);
        ignoreWarning("Future.onCanceled: Callback is not callable");
        Future.onCanceled(f, "x");
        ignoreWarning("Future.onProgressValueChanged: Callback is not callable");
        Future.onProgressValueChanged(f, {});
        wait(0);
    }

    function test_not_a_future_data() {
        function expect(tag, warningPrefix, call, result) {
            return { tag: tag, warning: warningPrefix + ": Can not handle input data type: int",
                     call: call, result: result };
        }
        return [
            expect("isFinished", "Future", function () { return Future.isFinished(5); }, false),
            expect("isRunning", "Future", function () { return Future.isRunning(5); }, false),
            expect("isCanceled", "Future.isCanceled", function () { return Future.isCanceled(5); }, false),
            expect("progressValue", "Future.progressValue", function () { return Future.progressValue(5); }, 0),
            expect("progressMinimum", "Future.progressMinimum",
                   function () { return Future.progressMinimum(5); }, 0),
            expect("progressMaximum", "Future.progressMaximum",
                   function () { return Future.progressMaximum(5); }, 0),
            expect("result", "Future", function () { return Future.result(5); }, undefined),
            expect("results", "Future", function () { return Future.results(5); }, undefined),
            expect("onFinished", "Future", function () { return Future.onFinished(5, function () {}); },
                   undefined),
            expect("onCanceled", "Future", function () { return Future.onCanceled(5, function () {}); },
                   undefined),
            expect("onProgressValueChanged", "Future.onProgressValueChanged",
                   function () { return Future.onProgressValueChanged(5, function () {}); }, undefined),
            expect("sync", "Future", function () { return Future.sync(5, "isFinished", target, "done"); },
                   undefined),
        ];
    }

    function test_not_a_future(data) {
        ignoreWarning(data.warning);
        compare(data.call(), data.result);
        compare(target.done, true);
    }

    function test_warning_names_the_type() {
        ignoreWarning("Future: Can not handle input data type: QString");
        verify(!Future.isFinished("text"));
    }

    function test_state_queries() {
        var f = TestFutures.pendingInt();
        TestFutures.setProgressRange(2, 9);
        TestFutures.setProgress(4);
        verify(Future.isRunning(f));
        verify(!Future.isFinished(f));
        verify(!Future.isCanceled(f));
        compare(Future.progressMinimum(f), 2);
        compare(Future.progressMaximum(f), 9);
        compare(Future.progressValue(f), 4);
        TestFutures.cancel();
        verify(Future.isCanceled(f));
        verify(Future.isFinished(f));
        verify(!Future.isRunning(f));
    }

    function test_results_before_and_after_finishing() {
        var f = TestFutures.pendingInt();
        ignoreWarning("Future.results(): The result is not ready!");
        compare(Future.results(f), undefined);
        ignoreWarning("Future.result(): The result is not ready!");
        compare(Future.result(f), undefined);
        TestFutures.report(3);
        TestFutures.report(1);
        TestFutures.report(2);
        TestFutures.finish();
        compare(Future.results(f), [3, 1, 2]);
        compare(Future.result(f), 3);
    }

    function test_other_builtin_types() {
        compare(Future.result(TestFutures.finishedString("abc")), "abc");
        compare(QF.Future.results(TestFutures.finishedString("x")), ["x"]);

        var v = TestFutures.finishedVoid();
        verify(Future.isFinished(v));
        compare(Future.result(v), undefined);
        compare(Future.results(v), undefined);
        var argumentCounts = [];
        Future.onFinished(v, function () { argumentCounts.push(arguments.length); });
        tryCompare(argumentCounts, "length", 1);
        compare(argumentCounts, [0]);
    }

    function test_converter_serves_results_not_the_callback() {
        var f = TestFutures.finishedRecords(["a", "b"]);
        var results = Future.results(f);
        compare(results.length, 2);
        compare(results[0].id, 1);
        compare(results[0].name, "a");
        compare(results[1].name, "b");
        compare(Future.result(f).name, "a");

        var received = [];
        Future.onFinished(f, function (value) { received.push(value); });
        tryCompare(received, "length", 1);
        // The callback gets the native record, which has no map keys.
        verify(received[0] !== undefined && received[0] !== null);
        compare(received[0].name, undefined);
    }

    function test_registering_twice_keeps_the_first_adapter() {
        ignoreWarning("QuickFuture::registerType:It is already registered:QFuture<TestRecord>");
        TestFutures.registerRecordsAgain();
        compare(Future.result(TestFutures.finishedRecords(["a"])).id, 1);
    }

    function test_script_errors_are_reported_and_do_not_stop_others() {
        var calls = [];
        var f = TestFutures.pendingInt();
        Future.onFinished(f, function () { calls.push("first"); throw new TypeError("boom"); });
        Future.onFinished(f, function () { calls.push("second"); });
        ignoreWarning(/tst_future\.qml:\d+: TypeError: boom$/);
        TestFutures.report(1);
        TestFutures.finish();
        tryCompare(calls, "length", 2);
        compare(calls, ["first", "second"]);
    }

    function test_onCanceled() {
        var calls = [];
        var f = TestFutures.pendingInt();
        Future.onCanceled(f, function () { calls.push(arguments.length); });
        TestFutures.cancel();
        tryCompare(calls, "length", 1);
        // Canceled before any result: the callback gets no argument.
        compare(calls, [0]);

        Future.onCanceled(f, function () { calls.push("again"); });
        compare(calls.length, 1);
        tryCompare(calls, "length", 2);
    }

    function test_onCanceled_is_not_called_for_a_normal_finish() {
        var calls = [];
        var f = TestFutures.pendingInt();
        Future.onCanceled(f, function () { calls.push("canceled"); });
        Future.onFinished(f, function () { calls.push("finished"); });
        TestFutures.finish();
        tryCompare(calls, "length", 1);
        wait(10);
        compare(calls, ["finished"]);
    }

    function test_onProgressValueChanged() {
        var values = [];
        var f = TestFutures.pendingInt();
        TestFutures.setProgressRange(0, 10);
        Future.onProgressValueChanged(f, function (value) { values.push(value); });
        // The watcher reports the value the future has when it is attached.
        tryCompare(values, "length", 1);
        TestFutures.setProgress(3);
        tryCompare(values, "length", 2);
        // Reaching the maximum is always reported, whatever the throttling.
        TestFutures.setProgress(10);
        tryCompare(values, "length", 3);
        compare(values, [0, 3, 10]);
        TestFutures.finish();
        wait(10);
        compare(values, [0, 3, 10]);
    }

    function test_sync() {
        var f = TestFutures.pendingInt();
        Future.sync(f, "isFinished", target, "done");
        compare(target.done, false);
        Future.sync(f, "isRunning", target);
        compare(target.isRunning, true);
        TestFutures.finish();
        tryCompare(target, "done", true);
        tryCompare(target, "isRunning", false);
    }

    function test_sync_unknown_property() {
        var f = TestFutures.finishedInt([1]);
        ignoreWarning("Future: Unknown property: isBogus");
        Future.sync(f, "isBogus", target, "other");
        compare(target.other, false);
    }

    function test_promise_without_the_promise_module() {
        ignoreWarning("Future.promise: QuickPromise is not installed or setup properly");
        compare(Future.promise(TestFutures.finishedInt([1])), undefined);
    }
}
