import QtQuick 2.0
import QtTest 1.2
import Tallyscope.system 1.0

// File and WindowHelper as QML sees them through the module.
TestCase {
    name: "ServiceSingletons"

    function test_file() {
        compare(File.lastOpenVideoFilder, "");
        verify(File.pwdUrl().indexOf("file:///") === 0);
        compare(File.pwdUrl(), "file://" + File.pwd());
        verify(File.applicationDirPath().length > 0);
        var folder = File.prepareDefaultExportFolder();
        verify(/\/Validation result$/.test(folder), folder);
        verify(File.save(folder + "/missing/x.csv", "x") !== "");
        compare(File.save(folder + "/x.csv", "x"), "");
    }

    function test_window_helper() {
        // A QML window passes as the QWindow it is.
        WindowHelper.requestUpdate(Qt.createQmlObject("import QtQuick.Window 2.2; Window {}", this), 0);
        wait(0);
    }
}
