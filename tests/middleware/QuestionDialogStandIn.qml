import QtQuick 2.0
import Tallyscope.actions 1.0

// Stands in for the question dialog: keeps the last question asked, and
// `answer(objectName)` dispatches that answer's actions as its button does.
QtObject {
    property var asked: []

    function ask(question) { asked = asked.concat([question]); }
    function last() { return asked.length > 0 ? asked[asked.length - 1] : null; }

    function answer(objectName) {
        var question = last();
        var chosen = question.answers.filter(function (a) { return a.objectName === objectName; })[0];
        asked = [];
        for (var i = 0; i < chosen.actions.length; i++)
            Actions.dispatch(chosen.actions[i]);
    }
}
