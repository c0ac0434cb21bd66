import QtQuick 2.0
import QtTest 1.2
import Countproof.Testing 1.0
import Tallyscope.store 1.0
import Tallyscope.actions 1.0
import Tallyscope.reducers 1.0

// The system stage's guard: an error of a later stage is logged as
// "file:line:text" and leaves the state alone; quitApp still quits and
// showAboutDialog still signals.
TestCase {
    name: "SystemGuard"

    StoreChain { id: chain }

    SignalSpy { id: aboutSpy; target: StoreProvider; signalName: "showAboutDialog" }

    // The real reducer, except that it fails on actions marked for it.
    function faultyReducer(state, action) {
        if (action.failInReducer)
            throw new Error("reducer failed on " + action.type);
        return App.reducer(state, action);
    }

    // The location is this file's, where the reducer threw.
    function expectLoggedError(type) {
        var file = Qt.resolvedUrl("tst_systemguard.qml").toString().replace(/[.*+?^${}()|[\]\\]/g, "\\$&");
        ignoreWarning(new RegExp("^" + file + ":\\d+:reducer failed on " + type + "$"));
    }

    function initTestCase() {
        chain.build(faultyReducer);
    }

    function init() {
        aboutSpy.clear();
    }

    function test_reducerErrorIsLoggedAndLeavesTheState() {
        var before = chain.state();
        expectLoggedError("setVideoPreference");
        Actions.dispatch({ type: "setVideoPreference", preference: "preferenceObjectIdVisible",
                           value: true, failInReducer: true });
        verify(chain.state() === before);
        compare(StoreProvider.preferenceObjectIdVisible, false);

        // The same action without the fault does change the state.
        Actions.setVideoPreference("preferenceObjectIdVisible", true);
        compare(StoreProvider.preferenceObjectIdVisible, true);
        Actions.setVideoPreference("preferenceObjectIdVisible", false);
    }

    function test_quitAppQuits_data() {
        return [
            { tag: "plain", fail: false },
            { tag: "after a reducer error", fail: true }
        ];
    }

    function test_quitAppQuits(data) {
        var before = chain.state();
        var quits = QuitProbe.quitCount;
        if (data.fail)
            expectLoggedError("quitApp");
        Actions.dispatch({ type: "quitApp", failInReducer: data.fail });
        compare(QuitProbe.quitCount, quits + 1);
        verify(chain.state() === before);
    }

    function test_aboutSignal_data() {
        return [
            { tag: "plain", fail: false },
            { tag: "after a reducer error", fail: true }
        ];
    }

    function test_aboutSignal(data) {
        var before = chain.state();
        if (data.fail)
            expectLoggedError("showAboutDialog");
        Actions.dispatch({ type: "showAboutDialog", failInReducer: data.fail });
        compare(aboutSpy.count, 1);
        verify(chain.state() === before);
    }

    function test_otherActionsNeitherQuitNorSignal() {
        var quits = QuitProbe.quitCount;
        Actions.toggleVideoControlOverlayVisible();
        Actions.toggleVideoControlOverlayVisible();
        compare(QuitProbe.quitCount, quits);
        compare(aboutSpy.count, 0);
    }
}
