import QtQuick 2.0
import QtTest 1.2
import Tallyscope.system 1.0

// File as QML sees it through the module. WindowHelper is called from QML
// with a real window, its repaints counted, in tests/middleware
// (tst_systemwindow).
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
}
