import QtQuick 2.9
import Tallyscope.store 1.0
import Tallyscope.actions 1.0

// A question with the answers its opener gives; the middlewares ask through
// it (ObjectStore.questionDialog). `ask(question)` takes
//   title, message   the texts
//   answers          [{text, objectName, actions}], left to right; an
//                    answer dispatches its actions in order, after closing
//   defaultAnswer    the index of the answer that Return gives, drawn blue
// Escape, the close button and a press outside only close: the safe answer
// of every question dispatches nothing.
ShadowedPopup {
    id: dialog
    property string title: ""
    property string message: ""
    property var answers: []
    property int defaultIndex: 0

    width: 425
    height: 240
    defaultAnswer: function () { dialog.answer(dialog.defaultIndex); }

    function ask(question) {
        title = question.title;
        message = question.message;
        answers = question.answers;
        defaultIndex = question.defaultAnswer || 0;
        open();
    }

    function answer(index) {
        var actions = index >= 0 && index < answers.length ? answers[index].actions || [] : [];
        answers = [];
        // Closed first: an answer may open another dialog.
        close();
        for (var i = 0; i < actions.length; i++)
            Actions.dispatch(actions[i]);
    }

    MessageDialogLayout {
        title: dialog.title
        message: dialog.message

        Repeater {
            model: dialog.answers
            BlockButton {
                objectName: modelData.objectName || ""
                text: modelData.text
                color: index === dialog.defaultIndex ? "#FF307FC6" : "#FF878787"
                onClicked: dialog.answer(index)
            }
        }
    }

    Component.onCompleted: ObjectStore.questionDialog = dialog
}
