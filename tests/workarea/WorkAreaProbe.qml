import QtQuick 2.9
import Tallyscope.actions 1.0

// Records every action that the views dispatch through Actions (what a
// middleware makes itself never passes here), so that a test can tell how
// often a key or a click dispatched.
QtObject {
    id: probe

    property var actions: []

    function install() {
        var original = Actions.dispatch;
        Actions.dispatch = function (action) {
            probe.actions.push(action);
            original(action);
        };
    }

    function clear() {
        actions = [];
    }

    function count(type) {
        return actions.filter(function (action) { return action.type === type; }).length;
    }
}
