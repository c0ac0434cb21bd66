import QtQuick 2.9
import QtTest 1.2
import Countproof.Testing 1.0
import Tallyscope.store 1.0

// The fixture itself: the real window boots with the store built, the host's
// version, and its picture can be saved and read back.
TestCase {
    name: "ProgramWindow"
    when: program.ready

    ProgramWindow { id: program }

    function test_bootsTheRealWindow() {
        compare(program.window.width, 1024);
        compare(program.window.height, 768);
        verify(program.panel !== null);
        compare(StoreProvider.version, "v1.0.0.23");
        compare(StoreProvider.videoStatus, "Null");
    }

    function test_savesAPicture() {
        var path = program.shot("window-no-video");
        verify(path !== "");
        verify(SampleFiles.exists(path));
        var image = grabImage(program.window.contentItem);
        compare(image.width, 1024);
        compare(image.height, 768);
    }
}
