import QtQuick 2.0
import Qt.labs.settings 1.0
import QRedux 1.0
import Countproof.Testing 1.0
import Tallyscope.store 1.0
import Tallyscope.actions 1.0
import Tallyscope.reducers 1.0

// The application's store assembled as main assembles it (counter, video, audit,
// session, system, then the synchronising middleware; the real reducer;
// Actions wired to its dispatch), over stand-ins registered in ObjectStore
// first.
// One chain per test file: StoreProvider only follows the store it mirrors.
Item {
    id: chain

    property alias cell: cell
    property alias abortDialog: abortDialog
    property alias importErrorDialog: importErrorDialog
    property alias errorDialog: errorDialog
    property alias timelineChart: timelineChart
    property alias settings: settings
    property alias resumeDialog: resumeDialog
    property alias questionDialog: questionDialog
    // Time and timers of the session stage; null for the real ones.
    property var sessionClock: null

    // What ObjectStore.window gets; the system middleware drives it.
    property var window: null
    // What ObjectStore.viewCell gets: the stand-in, a real cell, or null as
    // on a platform without a cell.
    property var viewCell: cell

    property var store: null

    ViewCellStandIn {
        id: cell
        startTimestamp: StoreProvider.videoPlayTimestamp
    }
    AbortDialogStandIn { id: abortDialog }
    ErrorDialogStandIn { id: importErrorDialog }
    ErrorDialogStandIn { id: errorDialog }
    TimelineChartStandIn { id: timelineChart }
    ResumeDialogStandIn { id: resumeDialog }
    QuestionDialogStandIn { id: questionDialog }

    Settings {
        id: settings
        category: "Main"
        property string lastOpenVideoFolder: ""
    }

    // `reducer` replaces App.reducer where a test must inject a fault.
    function build(reducer) {
        settings.lastOpenVideoFolder = "";
        ObjectStore.window = window;
        ObjectStore.viewCell = viewCell;
        ObjectStore.abortDialog = abortDialog;
        ObjectStore.importErrorDialog = importErrorDialog;
        ObjectStore.errorDialog = errorDialog;
        ObjectStore.timelineChart = timelineChart;
        ObjectStore.resumeDialog = resumeDialog;
        ObjectStore.questionDialog = questionDialog;

        var middlewares = QRedux.applyMiddleware(
                    CounterMiddleware.create(StoreProvider, ObjectStore),
                    AuditExportMiddleware.create(StoreProvider, ObjectStore),
                    VideoMiddleware.create(StoreProvider, ObjectStore, settings),
                    AuditMiddleware.create(StoreProvider, ObjectStore),
                    SessionMiddleware.create(StoreProvider, ObjectStore, sessionClock),
                    ReportMiddleware.create(StoreProvider, ObjectStore),
                    SystemMiddleware.create(StoreProvider, ObjectStore),
                    QRedux.syncMiddleware(StoreProvider));
        store = QRedux.createStore(reducer || RootReducer.reducer, middlewares);
        Actions.dispatch = store.dispatch;
        Actions.startApp();
    }

    function state() {
        return store.getState();
    }
}
