import QtQuick 2.0
import Qt.labs.settings 1.0
import QRedux 1.0
import Tallyscope.store 1.0
import Tallyscope.actions 1.0
import Tallyscope.reducers 1.0

// The root document: the main window, the persisted setting and the boot.
Item {
    id: root

    // Recordings named on the command line (local paths), set by the host
    // once this document has loaded; they are imported right after the boot.
    property var startupFiles: []

    MainWindow {
        id: mainWindow
        visible: false
        width: 1024
        height: 768
    }

    Settings {
        id: settings
        objectName: "mainSettings"
        category: "Main"
        property string lastOpenVideoFolder: ""
        // The matching tolerance of the disagreement marks, in ms.
        property int manualCounterTolerance: 1000
    }

    // The tolerance the user chose is kept for the next run.
    Connections {
        target: StoreProvider
        function onManualCounterToleranceChanged() {
            settings.manualCounterTolerance = StoreProvider.manualCounterTolerance;
        }
    }

    // What the user set up, remembered between runs (SettingsMiddleware).
    Settings {
        id: preferenceSettings
        objectName: "preferenceSettings"
        category: "Preferences"
    }

    Settings {
        id: windowSettings
        objectName: "windowSettings"
        category: "Window"
    }

    // Fires on the first event-loop turn, after every Component.onCompleted
    // handler has registered its object in ObjectStore.
    Timer {
        interval: 0
        repeat: false
        running: true
        onTriggered: {
            console.log("Open Main Window");
            mainWindow.visible = true;
            var middlewares = QRedux.applyMiddleware(
                        CounterMiddleware.create(StoreProvider, ObjectStore),
                        AuditExportMiddleware.create(StoreProvider, ObjectStore),
                        VideoMiddleware.create(StoreProvider, ObjectStore, settings),
                        ZoneTextMiddleware.create(StoreProvider, ObjectStore),
                        AuditMiddleware.create(StoreProvider, ObjectStore),
                        SessionMiddleware.create(StoreProvider, ObjectStore),
                        SettingsMiddleware.create(StoreProvider, ObjectStore, preferenceSettings, windowSettings),
                        ReportMiddleware.create(StoreProvider, ObjectStore),
                        SystemMiddleware.create(StoreProvider, ObjectStore),
                        QRedux.syncMiddleware(StoreProvider));
            var store = QRedux.createStore(RootReducer.reducer, middlewares);
            Actions.dispatch = store.dispatch;
            Actions.startApp();
            if (settings.manualCounterTolerance !== StoreProvider.manualCounterTolerance)
                Actions.setManualCounterTolerance(settings.manualCounterTolerance);
            if (root.startupFiles.length > 0)
                Actions.importVideoFiles(root.startupFiles);
        }
    }
}
