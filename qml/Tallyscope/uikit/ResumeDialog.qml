import QtQuick 2.9
import Tallyscope.store 1.0
import Tallyscope.actions 1.0

// Offers the manual counts saved for the recordings just imported. The
// session stage opens it; "Resume" brings the counts back, "Discard" throws
// the saved session away, and closing it otherwise leaves the session for
// the next import of the same recordings. Return resumes.
ShadowedPopup {
    id: dialog

    width: 425
    height: 240
    defaultAnswer: function () {
        dialog.close();
        Actions.resumeManualValidation();
    }

    ResumeDialogContent {
        onResumeClicked: {
            dialog.close();
            Actions.resumeManualValidation();
        }
        onDiscardClicked: {
            dialog.close();
            Actions.discardManualValidation();
        }
    }

    Component.onCompleted: ObjectStore.resumeDialog = dialog
}
